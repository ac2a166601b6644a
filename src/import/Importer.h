#pragma once
// The import: reads public exports (CSV files, or folders searched for *.csv) and updates the data set of a
// client working folder in place, under the folder's data lock. Every input is read and checked before
// anything is written; the data set then changes as a whole or not at all.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

enum TImportStatus
{
    ImportDone = 0,
    ImportFailed = 1,   // the data set could not be read, locked or written; it is unchanged
    ImportBadInput = 2, // an input is bad; the data set is unchanged
};

struct TImportOptions
{
    QString OutDir;
    QStringList Inputs;
    bool KeepGoing = false; // skip bad rows (counted) instead of stopping at the first
    // Called now and then with what is being done and how far it has come.
    std::function<void(const QString &phase, qint64 done, qint64 total)> Progress;
    int StopAfterRenames = -1; // for tests: stop putting files in place after this many, as a kill would
};

struct TImportSummary
{
    std::map<QString, int> FilesByKind;
    int Days = 0;
    qint32 FirstDate = 0, LastDate = 0;
    int ListingsKept = 0, ListingsDropped = 0, HistoryRowsDropped = 0;
    qint64 Records = 0, RecordsReplaced = 0;
    int NewStocks = 0, NewSeats = 0, Names = 0;
    qint64 Bars = 0;
    int BarFiles = 0;
    int FinanceRecords = 0;
    int Holdings = 0, HoldingsSkipped = 0;
    int TotalsChecked = 0, TotalsMatched = 0; // one-day listings whose sums top_list states, and how many agree
    int BadRows = 0;
    int FilesWritten = 0;
};

// The CSV files of the inputs: a file as it is, a folder searched recursively for *.csv; sorted by path.
// An input that does not exist, or a folder without CSV files, is an error.
QStringList ExpandInputs(const QStringList &inputs, QStringList &errors);

// Runs the import. errors get every message (file and line for bad input); with KeepGoing the messages of
// skipped rows are there too, and the import still succeeds.
TImportStatus RunImport(const TImportOptions &options, TImportSummary &summary, QStringList &errors);

// The summary as lines of text for the standard error stream.
QStringList SummaryLines(const TImportSummary &s);
