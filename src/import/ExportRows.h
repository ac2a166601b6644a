#pragma once
// What the parsers of the exports make of their rows: the importer's input, whatever source it came from.

#include "data/Records.h"
#include "import/HoldingsFile.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// The place of a row among all inputs (file order, then line), so that merging never depends on the
// order of the command line's arguments within one file set.
using TRowOrder = qint64;
inline TRowOrder RowOrder(int file, int line) { return (TRowOrder(file) << 32) | TRowOrder(quint32(line)); }

// One seat's row in one listing: a stock, a date and the reason it was listed for.
struct TSeatRow
{
    qint32 Date = 0;
    QString Code, Seat, Reason;
    int Side = -1; // 0: among the five buyers, 1: among the five sellers, -1: not given (a seat's own history)
    std::optional<double> Buy, Sell; // empty: not disclosed
    TRowOrder Order = 0;
};

// A listing's totals as the list of listings gives them (Tushare top_list), for the check of the merge.
struct TListingTotals
{
    qint32 Date = 0;
    QString Code, Reason;
    std::optional<double> Buy, Sell;
};

// A stock's short name; the name of the latest Rank wins (a date, or a rank above every date for the list
// of stocks as it is now).
struct TNameRow
{
    QString Code, Name;
    qint32 Rank = 0;
    TRowOrder Order = 0;
};
constexpr qint32 CurrentNameRank = 99999999;

struct TBarRow
{
    QString Code;
    TDayBar Bar;
    TRowOrder Order = 0;
};

// Free-float shares of a stock on a date, in 10,000 shares.
struct TShareRow
{
    QString Code;
    qint32 Date = 0;
    double FloatShare = 0.0;
    TRowOrder Order = 0;
};

struct TImportInput
{
    std::vector<TSeatRow> Seats;         // from top_inst
    std::vector<TSeatRow> SeatHistories; // from a seat's own history (akshare)
    std::vector<TListingTotals> Totals;
    std::vector<TNameRow> Names;
    std::vector<TBarRow> Bars;
    std::vector<TShareRow> Shares;
    std::vector<THoldingChange> Holdings;
    std::map<QString, int> FilesByKind;
    int BadRows = 0;          // skipped with --keep-going
    int HoldingsSkipped = 0;  // holding changes the gateway cannot show: no price, not an executive's
};
