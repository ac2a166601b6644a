/*
 * Wraps a CSV reader so that a parser reads one export file row by row with typed fields. NextRow
 * passes over rows the reader itself finds malformed. Date, Code, Number and Amount each parse one
 * field and, on failure, go through Fail. Fail appends a "file:line: column: message" entry to the
 * caller's error list and raises its bad-row count, both shared by reference. Once m_stop is set
 * because bad rows are not to be skipped, NextRow returns false, so the parser's loop ends after
 * it has skipped the current row.
 */
#include "RowFields.h"

#include "import/FieldValues.h"

TRowFields::TRowFields(TCsvReader &csv, const QString &file, int fileIndex, bool keepGoing, QStringList &errors,
                       int &badRows)
    : m_csv(csv), m_file(file), m_fileIndex(fileIndex), m_keepGoing(keepGoing), m_errors(errors), m_badRows(badRows)
{
}

bool TRowFields::NextRow()
{
    // m_stop is never cleared, so after the first stopping error no further rows are read from
    // this file.
    while (!m_stop) {
        switch (m_csv.Next()) {
        case TCsvReader::Row:
            return true;
        case TCsvReader::End:
            return false;
        // A row the reader cannot split is counted and reported with the reader's own message;
        // with keepGoing the loop simply asks for the next row.
        case TCsvReader::BadRow:
            m_errors << m_csv.Error();
            ++m_badRows;
            m_stop = !m_keepGoing;
            break;
        }
    }
    return false;
}

bool TRowFields::Fail(int col, const QString &what)
{
    // Column -1 gives no column prefix, so a message reads like "daily.csv:12: close: "x" is not a
    // number" or "daily.csv:12: x" without a column.
    const QString column = col >= 0 ? m_csv.Header().at(col) : QString();
    m_errors << QStringLiteral("%1:%2: %3%4").arg(m_file).arg(m_csv.Line()).arg(column.isEmpty() ? QString() : column + QStringLiteral(": "), what);
    ++m_badRows;
    m_stop = m_stop || !m_keepGoing;
    return false;
}

bool TRowFields::Date(int col, qint32 &out)
{
    if (ParseYmd(m_csv.Field(col), out))
        return true;
    return Fail(col, QStringLiteral("\"%1\" is not a date").arg(FieldText(m_csv.Field(col))));
}

bool TRowFields::Code(int col, QString &out)
{
    if (ParseCode(m_csv.Field(col), out))
        return true;
    return Fail(col, QStringLiteral("\"%1\" is no stock code that fits the 6-byte code field").arg(FieldText(m_csv.Field(col))));
}

bool TRowFields::Number(int col, std::optional<double> &out)
{
    bool ok = true;
    out = ParseNumber(m_csv.Field(col), ok);
    // An empty field leaves ok true with no value, so only text that is present but unreadable
    // becomes an error.
    return ok || Fail(col, QStringLiteral("\"%1\" is not a number").arg(FieldText(m_csv.Field(col))));
}

// Builds on Number, so unreadable text is reported once by Number; a missing value and a negative
// value each get their own message, while zero passes.
bool TRowFields::Amount(int col, double &out)
{
    std::optional<double> v;
    if (!Number(col, v))
        return false;
    if (!v)
        return Fail(col, QStringLiteral("the number is missing"));
    if (*v < 0)
        return Fail(col, QStringLiteral("\"%1\" is negative").arg(FieldText(m_csv.Field(col))));
    out = *v;
    return true;
}

QString TRowFields::Text(int col) const
{
    // Column -1 (a column the header lacks) reads as empty, which lets parsers treat absent and
    // blank columns alike.
    return col < 0 ? QString() : QString::fromUtf8(TrimField(m_csv.Field(col)));
}
