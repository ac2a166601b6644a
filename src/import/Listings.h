#pragma once
// The merge rules that turn the rows of the exports into one listing per stock and date, each with one
// record per seat:
// - a seat among both the five buyers and the five sellers has a row on each side: one record, its buy from
//   the buying side's row and its sell from the selling side's (Shanghai discloses only that side's amount);
// - a shared seat (机构专用 and the like) has one row per investor: each row is a record of its own, except
//   that an investor among both the buyers and the sellers is the same row on both sides: one record;
// - a stock listed for two reasons on one day keeps one listing: the one of a one-day reason where there is
//   one, otherwise the listing with the largest disclosed total.

#include "import/ExportRows.h"

#include <QByteArray>

#include <set>
#include <utility>
#include <vector>

struct TMergedRecord
{
    QString Seat;   // the name as its first row writes it
    QByteArray Key; // SeatKey of the name
    double Buy = 0.0, Sell = 0.0;
};

struct TMergedListing
{
    qint32 Date = 0;
    QString Code, Reason;
    bool OneDay = true;
    double Total = 0.0; // the records' buys and sells added up
    std::vector<TMergedRecord> Records;
};

struct TMergeStats
{
    int Kept = 0, Dropped = 0;  // listings kept and dropped for a second reason the same day
    int HistoryRowsDropped = 0; // a seat's history rows of a second reason, or of a listing top_inst has
};

// A reason is multi-day when it speaks of several days (连续, 累计, 期间) or of the delisting period (退市整理期).
bool IsMultiDayReason(const QString &reason);

// top_inst rows: one listing per stock and date.
std::vector<TMergedListing> MergeListings(std::vector<TSeatRow> rows, TMergeStats &stats);

// Rows of seats' own histories: per stock, date and seat one reason's rows (the one-day reason, otherwise the
// largest). Rows of a stock and date in covered (the listings top_inst gives whole) are left out.
std::vector<TMergedListing> MergeSeatHistories(std::vector<TSeatRow> rows,
                                               const std::set<std::pair<qint32, QString>> &covered, TMergeStats &stats);
