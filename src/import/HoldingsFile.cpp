/*
 * Builds the JSON of the holdings file. ChangeObject makes one change's object and QuoteObject one
 * stock's quote. HoldingsFileBytes wraps both arrays, the format name, the version and the end
 * date into one indented document.
 */
#include "HoldingsFile.h"

#include "data/Dates.h"

#include <QJsonDocument>

#include <cmath>

QJsonObject ChangeObject(const THoldingChange &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("date"), FormatYmd(c.Date));
    o.insert(QStringLiteral("code"), c.Code);
    o.insert(QStringLiteral("name"), c.Name);
    o.insert(QStringLiteral("person"), c.Person);
    // JSON numbers are doubles, exact only up to 2^53 shares.
    o.insert(QStringLiteral("shares"), double(c.Shares));
    o.insert(QStringLiteral("price"), c.Price);
    // Empty optionals are left out, so a reader sees a missing key rather than a zero.
    if (c.Amount)
        o.insert(QStringLiteral("amount"), *c.Amount);
    o.insert(QStringLiteral("reason"), c.Reason);
    if (c.Ratio)
        o.insert(QStringLiteral("ratio"), *c.Ratio);
    if (c.After)
        o.insert(QStringLiteral("after"), double(*c.After));
    o.insert(QStringLiteral("kind"), c.Kind);
    o.insert(QStringLiteral("executive"), c.Executive);
    o.insert(QStringLiteral("position"), c.Position);
    o.insert(QStringLiteral("relation"), c.Relation);
    return o;
}

QJsonObject QuoteObject(const QString &code, const QString &name, qint32 lastClose, qint32 previousClose)
{
    QJsonObject q;
    q.insert(QStringLiteral("code"), code);
    q.insert(QStringLiteral("name"), name);
    // Thousandths of a yuan to yuan: 12345 gives 12.345.
    q.insert(QStringLiteral("price"), lastClose / 1000.0);
    q.insert(QStringLiteral("change"),
             previousClose > 0 ? std::round((double(lastClose) / previousClose - 1.0) * 10000.0) / 100.0 : 0.0);
    return q;
}

QByteArray HoldingsFileBytes(qint32 end, const QJsonArray &quotes, const QJsonArray &changes)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QStringLiteral("morvane-ggcg"));
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("end"), FormatYmd(end));
    root.insert(QStringLiteral("stocks"), quotes);
    root.insert(QStringLiteral("changes"), changes);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
