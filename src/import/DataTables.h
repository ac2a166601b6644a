#pragma once
// The tables of a data set (code.dat, yyb.dat, lhb.dat, finance.dat) as records in memory, and how an import
// changes them: indexes never move (a stock or seat keeps its index, new ones are appended), the days an
// import brings replace the records of those days, the records stay in date order.

#include "import/ExportRows.h"
#include "import/Listings.h"

#include <QHash>
#include <QString>

#include <vector>

class TMVJson;

struct TDataTables
{
    std::vector<TCodeRecord> Codes;
    std::vector<TYybRecord> Seats;
    std::vector<TLhbRecord> Records;
    std::vector<TFinanceRecord> Finance;
};

struct TTableStats
{
    int NewStocks = 0, NewSeats = 0, Names = 0;
    qint64 Records = 0, Replaced = 0; // records written for the imported listings; records they replaced
    int Days = 0;
    qint32 FirstDate = 0, LastDate = 0;
    int FinanceRecords = 0; // finance records written or updated
};

// Reads the tables under root; a missing file gives an empty table. False when a file is there but cannot be
// read whole (damaged, or written with another key): an import must not replace what it cannot read.
bool LoadTables(const QString &root, const TMVJson &json, const QString &key, TDataTables &t, QString &error);

// Puts the listings into the tables. days: top_inst listings, which replace every record of their dates;
// histories: a seat's own listings, which replace that seat's records of the stock and date.
void ApplyListings(TDataTables &t, const std::vector<TMergedListing> &days, const std::vector<TMergedListing> &histories,
                   TTableStats &stats);
// Of each code, the name of the latest rank (the later row of equal ranks).
QHash<QString, QString> LatestNames(const std::vector<TNameRow> &names);
// Sets the short names of the stocks in the code table: of each code, the name of the latest rank.
void ApplyNames(TDataTables &t, const std::vector<TNameRow> &names, TTableStats &stats);
// One finance record per stock with free-float shares: ShareBase × Close (thousandths of a yuan) is the
// free-float market value in yuan. A stock's existing record is updated, keeping its other bytes.
void ApplyShares(TDataTables &t, const std::vector<TShareRow> &shares, TTableStats &stats);
