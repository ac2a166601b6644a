#pragma once
// What a chart of one stock shows for a period: its daily bars with some bars before and after, the days
// it was listed with the disclosed seats' net buying, and one seat's own trades in it.

#include "data/Records.h"
#include "views/ViewParams.h"

#include <vector>

class TStock;

// Bars shown before the period's first bar and after its last.
constexpr int ChartMarginBars = 20;

// A day the stock was listed: the seats' totals over its records of that day, summed in file order.
struct TChartListing
{
    qint32 Date = 0;
    double Net = 0; // the sum of Buy - Sell
    double Buy = 0;
    double Sell = 0;
};

// One record of the chosen seat in the stock.
struct TChartTrade
{
    qint32 Date = 0;
    double Buy = 0;
    double Sell = 0;
};

struct TStockChart
{
    // The bars from ChartMarginBars before the period's first bar to ChartMarginBars after its last, in
    // file order; empty for a stock without bars.
    std::vector<TDayBar> Bars;
    // Bars[PeriodFirst .. PeriodLast] lie in the period; PeriodFirst > PeriodLast when none does.
    int PeriodFirst = 0;
    int PeriodLast = -1;
    // The dates the listings cover: the period joined with the dates of the bars shown.
    qint32 FirstDate = 0;
    qint32 LastDate = 0;
    // The days the stock was listed within those dates, oldest first.
    std::vector<TChartListing> Listings;
    // The chosen seat's records in the stock within those dates, in file order (empty without a seat).
    std::vector<TChartTrade> SeatTrades;
};

// The chart of the stock at cId for the period 0 <= days back <= params.Days before params.EndDate; with
// yId a seat of the table (not -1), also that seat's trades. One bar file read and one pass over the
// records. Empty for a cId outside the code table.
TStockChart StockChart(const TStock &stock, const TViewParams &params, int cId, int yId = -1);
