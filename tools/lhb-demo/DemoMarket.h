#pragma once
// The demo's market walk: which stocks are listed on which day, a random walk of each stock's bars with the
// big moves of its listing days, the finance records, and the seats' records of every listing.

#include "DemoNames.h"
#include "data/Records.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

struct TDemoScale
{
    int Days = 520, Stocks = 1500, Seats = 1200;
    int PerDayLo = 40, PerDayHi = 100; // stocks listed a day
};

struct TDemoMarket
{
    std::vector<TFinanceRecord> Finance;
    std::vector<TLhbRecord> Records;
};

// The last count weekdays up to end, oldest first.
std::vector<qint32> TradingDays(const QDate &end, int count);

// Walks the market over days. Each stock's bars go to writeBars (code, bars) as soon as they are made, so the
// bars of all stocks are never held at once; false when writeBars fails. Fills the stocks' recent closes.
bool WalkMarket(TRandom &rnd, const TDemoScale &scale, const std::vector<qint32> &days, std::vector<TDemoStock> &stocks,
                int seatCount, const std::function<bool(const TDemoStock &, const std::vector<TDayBar> &)> &writeBars,
                TDemoMarket &out);
