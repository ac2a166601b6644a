/*
 * Turns the rows of a recognised export into the importer's input. ParseExport checks the schema's
 * required columns, wraps the reader in a TRowFields that reads fields and reports bad ones, and
 * hands it to the parser of the kind. The helpers here read the parts several kinds share: a daily
 * bar converted to the bar record's integer fields, a seat's row, and a share count. ParseExport
 * judges the file's result by whether the list of errors grew while its rows were read.
 */
#include "ExportParsers.h"

#include "import/ParseKinds.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The code a file's name gives: the one run of exactly six digits in its base name.
QString CodeOfFileName(const QString &file)
{
    // The lookarounds stop a six-digit run from being cut out of a longer number, so a date such
    // as 20240105 in the name is not taken for a code.
    static const QRegularExpression six(QStringLiteral("(?<![0-9])[0-9]{6}(?![0-9])"));
    const QString base = QFileInfo(file).completeBaseName();
    QRegularExpressionMatchIterator it = six.globalMatch(base);
    QString code;
    int count = 0;
    while (it.hasNext()) {
        code = it.next().captured();
        ++count;
    }
    // No run or several runs give an empty code, and the caller then reports the file instead of
    // guessing.
    return count == 1 ? code : QString();
}

// Rounds v × scale to the nearest integer and accepts only 0 to the qint32 maximum. The negated
// test also refuses NaN. Example: 12.345 yuan at scale 1000 gives 12345.
bool FitsField(double v, double scale, qint32 &out)
{
    const double scaled = std::round(v * scale);
    if (!(scaled >= 0.0 && scaled <= double(std::numeric_limits<qint32>::max())))
        return false;
    out = qint32(scaled);
    return true;
}

} // namespace

// Every field is read before the bar is touched; a field that cannot be read returns false at
// once.
bool ReadImportBar(TRowFields &f, qint32 date, const TBarColumns &cols, TDayBar &bar)
{
    double prices[4], lots = 0, amount = 0;
    for (int i = 0; i < 4; ++i)
        if (!f.Amount(cols.Prices[i], prices[i]))
            return false;
    if (!f.Amount(cols.Lots, lots) || !f.Amount(cols.Amount, amount))
        return false;
    // Clearing every byte leaves the unused fields at zero, so equal bars give equal bytes when a
    // merged file is compared with the old one.
    std::memset(&bar, 0, sizeof bar);
    bar.Date = date;
    // Open, high, low, close; high and low go in the bytes after the open that the views do not read.
    qint32 p[4];
    for (int i = 0; i < 4; ++i)
        if (!FitsField(prices[i], 1000.0, p[i]))
            return f.Fail(cols.Prices[i], QStringLiteral("%1 yuan does not fit the bar's price field").arg(prices[i]));
    bar.Open = p[0];
    std::memcpy(bar.Reserved1, &p[1], 4);
    std::memcpy(bar.Reserved1 + 4, &p[2], 4);
    bar.Close = p[3];
    // The factor brings the source's unit to thousands of yuan. For example, a factor of 0.001
    // turns 1,234,567 yuan into 1234.567, which is stored as 1235.
    const double thousands = amount * cols.AmountToThousands;
    if (!FitsField(thousands, 1.0, bar.Amount))
        return f.Fail(cols.Amount, QStringLiteral("%1 thousand yuan does not fit the bar's turnover field").arg(thousands));
    if (!FitsField(lots, 1.0, bar.Volume))
        return f.Fail(cols.Lots, QStringLiteral("%1 lots do not fit the bar's volume field").arg(lots));
    return true;
}

bool ReadSeatRow(TRowFields &f, const TSeatColumns &cols, TSeatRow &r)
{
    // The reads short-circuit, so the first bad field ends the row. An empty Buy or Sell means not
    // disclosed; only an amount that is given and negative is refused.
    if (!f.Date(cols.Date, r.Date) || !f.Code(cols.Code, r.Code) || !f.Number(cols.Buy, r.Buy) || !f.Number(cols.Sell, r.Sell))
        return false;
    if (r.Buy && *r.Buy < 0)
        return f.Fail(cols.Buy, QStringLiteral("a negative amount"));
    if (r.Sell && *r.Sell < 0)
        return f.Fail(cols.Sell, QStringLiteral("a negative amount"));
    // A seat name is required; an empty reason is kept as it is.
    r.Seat = f.Text(cols.Seat);
    if (r.Seat.isEmpty())
        return f.Fail(cols.Seat, QStringLiteral("no seat name"));
    r.Reason = f.Text(cols.Reason);
    r.Order = f.Order();
    return true;
}

// A negative codeCol means the file has no code column, so every row keeps fileCode. A row that
// fails any read is left out of Bars.
void ParseBarRows(TRowFields &f, TImportInput &in, int codeCol, int dateCol, const TBarColumns &cols,
                  const QString &fileCode)
{
    while (f.NextRow()) {
        TBarRow b;
        qint32 d = 0;
        b.Code = fileCode;
        if ((codeCol >= 0 && !f.Code(codeCol, b.Code)) || !f.Date(dateCol, d) || !ReadImportBar(f, d, cols, b.Bar))
            continue;
        b.Order = f.Order();
        in.Bars.push_back(std::move(b));
    }
}

// The bound keeps the value below 2^53, where a double still holds every integer exactly, and well
// inside qint64 for llround. The negated test refuses NaN and infinity. Negative counts pass.
bool ShareCount(TRowFields &f, int col, double v, qint64 &out)
{
    if (!(std::fabs(v) < 9.0e15))
        return f.Fail(col, QStringLiteral("%1 shares is beyond any real count").arg(v));
    out = qint64(std::llround(v));
    return true;
}

bool ParseExport(TCsvReader &csv, const TExportSchema &schema, const QString &file, int fileIndex, bool keepGoing,
                 TImportInput &input, QStringList &errors)
{
    // RecogniseKind accepts a header with only half of the required columns; this check is what
    // refuses such a file as a whole.
    const QStringList missing = MissingColumns(schema, csv.Header());
    if (!missing.isEmpty()) {
        errors << QStringLiteral("%1: missing column %2: a %3 export has the columns %4")
                      .arg(file, missing.join(QStringLiteral(", ")), schema.Name, schema.Required.join(u','));
        return false;
    }
    // Errors from earlier files are already in the list, so only the messages this file adds
    // count.
    const int before = int(errors.size());
    TRowFields f(csv, file, fileIndex, keepGoing, errors, input.BadRows);
    switch (schema.Kind) {
    case TExportKind::TopInst:
        ParseTopInst(f, input);
        break;
    case TExportKind::TopList:
        ParseTopList(f, input);
        break;
    case TExportKind::Daily:
        ParseDaily(f, input);
        break;
    case TExportKind::StockBasic:
        ParseStockBasic(f, input);
        break;
    case TExportKind::DailyBasic:
        ParseDailyBasic(f, input);
        break;
    case TExportKind::HolderTrade:
        ParseHolderTrade(f, input);
        break;
    case TExportKind::YybDetail:
        ParseYybDetail(f, input);
        break;
    case TExportKind::ZhAHist: {
        QString fileCode;
        // The assignment runs only when the column is absent. When the column is present, fileCode
        // stays empty and the parser reads the code from each row.
        if (csv.Column(QStringLiteral("股票代码")) < 0 && (fileCode = CodeOfFileName(file)).isEmpty()) {
            errors << QStringLiteral("%1: missing column 股票代码, and the file's name holds no six-digit code").arg(file);
            return false;
        }
        ParseZhAHist(f, input, fileCode);
        break;
    }
    case TExportKind::HoldManagement:
        ParseHoldManagement(f, input);
        break;
    }
    // A file counts once its header has passed, even if some of its rows failed.
    ++input.FilesByKind[schema.Name];
    // With keepGoing the result is always true; without it, true only when this file added no
    // message.
    return keepGoing || int(errors.size()) == before;
}
