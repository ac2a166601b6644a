#pragma once
// The seat follow-up study: what the closes of the stocks did in the bars after a seat's net buys and
// net sells of the period, at several horizons, with the average path of the returns and a success
// count under a chosen horizon and threshold.

#include "kit/Grid.h"
#include "views/Progress.h"
#include "views/ViewParams.h"

#include <QString>

#include <array>

class TStock;

// The horizons of the study's table, in bars after the bar of the trade's day.
constexpr std::array<int, 6> StudyHorizons{1, 2, 3, 5, 10, 20};
// The average path runs over this many bars after the trade.
constexpr int StudyPathBars = 20;

struct TStudyOptions
{
    int SuccessBars = 5;         // the horizon of a success, 1 to StudyPathBars (clamped)
    double SuccessPercent = 5.0; // a success moves at least this far, in percent, in the trade's favour
};

// One horizon h: over the trades with a positive close on their day (c0) and a bar h bars later, the
// return r = (C[h] - c0) * 100 / c0, and the best and worst of those returns over bars 1..h.
// For sells every figure has its sign turned, so a fall after a sell shows as a positive figure.
struct THorizonFigures
{
    int Bars = 0;
    int Sample = 0;
    double Mean = 0;
    double Median = 0;     // the mean of the two middle returns for an even sample
    double RiseShare = 0;  // percent of the sample with r > 0
    double Favourable = 0; // mean of the best return over bars 1..h
    double Adverse = 0;    // mean of the worst return over bars 1..h
};

// One bar k of the average path: the mean return k bars after the trades and its 25th and 75th percentiles.
struct TPathPoint
{
    int Bars = 0;
    int Sample = 0;
    double Mean = 0;
    double P25 = 0;
    double P75 = 0;
};

struct TStudySide
{
    int Trades = 0; // the side's trades in the period, with bars after them or not
    std::array<THorizonFigures, StudyHorizons.size()> Horizons{};
    std::array<TPathPoint, StudyPathBars> Path{};
    int SuccessSample = 0; // the trades with a bar SuccessBars bars later
    int Successes = 0;     // of them, those whose return reached SuccessPercent
    double SuccessRate = 0; // percent of the success sample; 0 when it is empty
};

struct TSeatStudy
{
    TStudySide Buys;  // records with Buy > Sell
    TStudySide Sells; // records with Sell > Buy
};

// The study of the seat's records of the window 0 <= days back <= params.Days; records of stocks outside
// the code table are skipped. Each stock's bar file is read once, so the trades are visited stock by
// stock; the sums behind the means carry their rounding errors along (compensated summation), so that
// the order of the visit does not change them in practice. Empty for a yId that is no seat of the table.
TSeatStudy SeatStudy(const TStock &stock, const TViewParams &params, int yId, const TStudyOptions &options = {},
                     TProgress progress = {});

// Writes one side as a grid: header "持有周期,样本数,平均涨幅,中位涨幅,上涨概率,最大有利波动,最大不利波动" and
// one row per horizon, "-" for the figures of a horizon without sample.
void StudyGrid(const TStudySide &side, TStringGrid &grid);
// Fills the two grids with the buys and the sells of the seat's study under the default options.
void ShowGrid22(const TStock &stock, const TViewParams &params, int yId, TStringGrid &gridBuys,
                TStringGrid &gridSells, TProgress progress = {});

// "%.2f" as the C library writes it (an exact binary tie rounds to even: 4.125 gives 4.12), with a
// negative zero shown as 0.00.
QString StudyFigure(double v);
