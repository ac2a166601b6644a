#pragma once
// The demo's stocks and seats: codes, short names and seat names drawn from lists of real-looking parts,
// and the names of people for the executives' holdings.

#include "DemoRandom.h"

#include <QString>

#include <vector>

extern const QString Institution;

// The executives' holding changes reach back this many trading days from the end date.
constexpr int HoldingDays = 120;

struct TDemoStock
{
    QString code, name, market;
    bool index = false;   // an index code: bars, never listed
    bool hasBars = true;  // some stocks have no bar file
    int startDay = 0;     // first trading day of the stock
    double shares = 0.0;  // circulating shares
    std::vector<qint32> recentCloses; // closes of the last HoldingDays trading days, 0 before the start
};

std::vector<TDemoStock> MakeStocks(TRandom &rnd, int count, int dayCount);
std::vector<QString> MakeSeats(TRandom &rnd, int count);

extern const std::vector<QString> Surnames;
extern const std::vector<QString> Positions;
QString PersonName(TRandom &rnd, const QString &surname);
