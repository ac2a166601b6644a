#pragma once
// The service gateway's holdings file Data/ggcg.json: the executives' holding changes it serves as the change
// list and the rankings, and the latest quote of each stock in them. The demo data set and the importer
// write it through here.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct THoldingChange
{
    qint32 Date = 0; // yyyymmdd
    QString Code, Name, Person;
    qint64 Shares = 0; // negative for a decrease
    double Price = 0.0;
    std::optional<double> Amount; // yuan, negative for a decrease; the gateway takes shares × price without it
    std::optional<double> Ratio;  // per mille of the shares
    std::optional<qint64> After;  // shares held after the change
    QString Reason, Kind, Executive, Position, Relation; // empty where the source has no such column
};

QJsonObject ChangeObject(const THoldingChange &c);
// A stock's latest price and change in percent from its two newest closes (thousandths of a yuan).
QJsonObject QuoteObject(const QString &code, const QString &name, qint32 lastClose, qint32 previousClose);
// The whole file: end is the date the data reach (yyyymmdd).
QByteArray HoldingsFileBytes(qint32 end, const QJsonArray &quotes, const QJsonArray &changes);
