// The service gateway's holdings file from exports of the executives' holding changes.
#include "import/ImportSteps.h"

#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/Dates.h"
#include "import/DataSetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <set>

namespace {

// The newest two closes of a bar file that the import did not touch.
TCloses ClosesOnDisk(const QString &path)
{
    // An unreadable file or one with no bars gives {0, 0}, which BuildHoldings takes as no quote.
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes))
        return {0, 0};
    const std::vector<TDayBar> bars = RecordsOf<TDayBar>(bytes);
    if (bars.empty())
        return {0, 0};
    // With a single bar the previous close is 0, so QuoteObject reports no change.
    return {bars.back().Close, bars.size() > 1 ? bars[bars.size() - 2].Close : 0};
}

} // namespace

bool BuildHoldings(const QString &root, const TMVJson &json, const std::vector<THoldingChange> &changes,
                   const QHash<QString, QString> &names, const QHash<QString, TCloses> &closes, QByteArray &bytes,
                   QString &error)
{
    const QDir dir(root);
    const QString path = dir.filePath(NativePath(json.S(QStringLiteral("data.path")) + QStringLiteral("ggcg.json")));
    // The imported changes replace those of their dates; the file keeps the others as they are.
    std::set<QString> dates;
    // Dates are written with FormatYmd, as ChangeObject writes them, so they match the strings
    // already in the file.
    for (const THoldingChange &c : changes)
        dates.insert(FormatYmd(c.Date));
    std::vector<QJsonObject> all;
    // A file that exists but holds no changes array stops the step with bytes unset, so it is
    // never replaced by the imported changes alone.
    if (QFileInfo::exists(path)) {
        QByteArray old;
        QJsonParseError pe;
        const QJsonDocument doc = ReadWholeFile(path, old) ? QJsonDocument::fromJson(old, &pe) : QJsonDocument();
        if (!doc.isObject() || !doc.object().value(u"changes").isArray()) {
            error = QStringLiteral("%1 is no holdings file; nothing was changed").arg(QDir::toNativeSeparators(path));
            return false;
        }
        const QJsonArray old_changes = doc.object().value(u"changes").toArray();
        for (const QJsonValue &v : old_changes)
            if (!dates.count(v.toObject().value(u"date").toString()))
                all.push_back(v.toObject());
    }
    for (THoldingChange c : changes) {
        // A missing name is taken from the names table; an unknown code leaves it empty.
        if (c.Name.isEmpty())
            c.Name = names.value(c.Code);
        all.push_back(ChangeObject(c));
    }
    // Oldest first; the changes of one date keep their order.
    std::stable_sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        // Comparing the strings keeps date order for dates of the fixed yyyy-mm-dd form that the
        // end-date parse below expects.
        return a.value(u"date").toString() < b.value(u"date").toString();
    });
    QJsonArray changeArray, quotes;
    std::set<QString> quoted;
    qint32 end = 0;
    for (const QJsonObject &o : all) {
        changeArray.append(o);
        qint32 ymd = 0;
        const QString date = o.value(u"date").toString();
        // "2024-01-05" gives 20240105; a date of another length counts as 0, so end is the latest
        // readable date.
        if (date.size() == 10)
            ymd = date.left(4).toInt() * 10000 + date.mid(5, 2).toInt() * 100 + date.mid(8, 2).toInt();
        end = std::max(end, ymd);
        const QString code = o.value(u"code").toString();
        // One quote per code, made where the code first appears in date order; a change without a
        // code gets no quote.
        if (code.isEmpty() || !quoted.insert(code).second)
            continue;
        // Closes of the bars this import wrote come first; any other stock's closes are read from
        // its bar file on disk.
        const TCloses c = closes.contains(code) ? closes.value(code)
                                                : ClosesOnDisk(dir.filePath(NativePath(BarConfigPath(json, code))));
        // A stock with no close gets no quote, while its changes stay in the list.
        if (c.first > 0)
            quotes.append(QuoteObject(code, names.value(code, o.value(u"name").toString()), c.first, c.second));
    }
    bytes = HoldingsFileBytes(end, quotes, changeArray);
    return true;
}
