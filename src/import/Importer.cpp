/*
 * RunImport reads and checks every input before it touches the output folder, then works under the
 * folder's data lock. After the lock it runs TDataSetWriter::Recover and loads the tables, and it
 * keeps a copy of them from before any change. It then merges the listings and applies names and
 * shares to the tables. The bar, finance, holdings and table files are staged in one writer and
 * put in place by a single Commit. Only files whose bytes differ are staged. SummaryLines turns
 * the counts gathered along the way into text.
 */
#include "Importer.h"

#include "app/Config.h"
#include "app/DataLock.h"
#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/Dates.h"
#include "import/DataSetFiles.h"
#include "import/DataSetWriter.h"
#include "import/ImportSteps.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

// Checks the merge against the list of listings: for a one-day listing the records' buys and sells add up
// to what top_list states.
void CheckTotals(const std::vector<TMergedListing> &listings, const std::vector<TListingTotals> &totals,
                 TImportSummary &s)
{
    // byReason matches a listing by its exact reason; a second totals row with the same date, code
    // and reason replaces the first. byDay keeps every totals row of a stock and date for the
    // fallback below.
    std::map<std::tuple<qint32, QString, QString>, const TListingTotals *> byReason;
    std::map<std::pair<qint32, QString>, std::vector<const TListingTotals *>> byDay;
    for (const TListingTotals &t : totals) {
        byReason[{t.Date, t.Code, t.Reason}] = &t;
        byDay[{t.Date, t.Code}].push_back(&t);
    }
    // The tolerance is the larger of 1 and a billionth of the stated value. For a stated
    // 5,000,000,000 a sum within 5 matches; for a stated 300 it must be within 1.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= std::max(1.0, std::fabs(b) * 1e-9); };
    for (const TMergedListing &l : listings) {
        if (!l.OneDay)
            continue;
        const TListingTotals *t = nullptr;
        // When no reason matches, the day's totals are used only if there is exactly one, so two
        // reasons on one day are never guessed between.
        if (const auto it = byReason.find({l.Date, l.Code, l.Reason}); it != byReason.end())
            t = it->second;
        else if (const auto day = byDay.find({l.Date, l.Code}); day != byDay.end() && day->second.size() == 1)
            t = day->second.front();
        // Totals without both a buy and a sell are not counted in TotalsChecked at all.
        if (!t || !t->Buy || !t->Sell)
            continue;
        double buy = 0, sell = 0;
        for (const TMergedRecord &r : l.Records) {
            buy += r.Buy;
            sell += r.Sell;
        }
        ++s.TotalsChecked;
        s.TotalsMatched += near(buy, *t->Buy) && near(sell, *t->Sell);
    }
}

// Stages a file when its bytes differ from the file there.
bool StageIfChanged(TDataSetWriter &writer, const QString &root, const QString &configPath, const QByteArray &bytes,
                    TImportSummary &s)
{
    QByteArray old;
    const QString path = QDir(root).filePath(NativePath(configPath));
    // A file is left alone only when it exists, reads and is byte-for-byte equal; a file that
    // fails to read is treated as changed. FilesWritten counts the staging even when Stage fails.
    if (QFileInfo::exists(path) && ReadWholeFile(path, old) && old == bytes)
        return true;
    ++s.FilesWritten;
    return writer.Stage(configPath, bytes);
}

} // namespace

TImportStatus RunImport(const TImportOptions &opt, TImportSummary &sum, QStringList &errors)
{
    // The summary is reset so that counts from an earlier call cannot leak into this one.
    sum = TImportSummary();
    const QStringList files = ExpandInputs(opt.Inputs, errors);
    // Any input error stops the run before reading, even when other inputs were found.
    if (!errors.isEmpty())
        return ImportBadInput;
    if (files.isEmpty()) {
        errors << QStringLiteral("no input files");
        return ImportBadInput;
    }
    TImportInput in;
    const bool read = ReadInputs(files, opt, in, errors);
    // These counts are copied before the read result is checked, so a failed read still reports
    // what was parsed.
    sum.FilesByKind = in.FilesByKind;
    sum.BadRows = in.BadRows;
    if (!read)
        return ImportBadInput;

    const QString root = opt.OutDir;
    // The folder is created before locking; failing here is ImportFailed, not bad input.
    if (!QDir().mkpath(root)) {
        errors << QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(root));
        return ImportFailed;
    }
    TDataLock lock(root);
    QString error;
    if (!lock.TryLock(error)) {
        errors << error;
        return ImportFailed;
    }
    TMVJson json;
    // The folders and the key come from the default configuration tree. The key is used both to
    // load the tables and to pack them again in stageTable.
    BuildDefaultTree(json);
    const QString key = json.S(QStringLiteral("app.pass"));
    const QStringList folders = {json.S(QStringLiteral("data.path")), json.S(QStringLiteral("data.sh.day")),
                                 json.S(QStringLiteral("data.sz.day")), QStringLiteral(".\\")};
    TDataTables t;
    if (!TDataSetWriter::Recover(root, folders, error) || !LoadTables(root, json, key, t, error)) {
        errors << error;
        return ImportFailed;
    }
    // before lets stageTable compare each table with its loaded state and skip the tables that did
    // not change.
    const TDataTables before = t;

    // The listings and the tables.
    TMergeStats merge;
    // days must be merged first: covered holds their stock-date pairs, and MergeSeatHistories
    // drops seat-history rows of those pairs. CheckTotals looks only at days.
    const std::vector<TMergedListing> days = MergeListings(std::move(in.Seats), merge);
    std::set<std::pair<qint32, QString>> covered;
    for (const TMergedListing &l : days)
        covered.insert({l.Date, l.Code});
    const std::vector<TMergedListing> histories = MergeSeatHistories(std::move(in.SeatHistories), covered, merge);
    CheckTotals(days, in.Totals, sum);
    TTableStats stats;
    ApplyListings(t, days, histories, stats);
    ApplyNames(t, in.Names, stats);
    ApplyShares(t, in.Shares, stats);

    TDataSetWriter writer(root);
    writer.StopAfterRenames = opt.StopAfterRenames;
    QHash<QString, TCloses> closes;
    if (!StageBars(root, json, in.Bars, writer, opt, sum, closes, error)) {
        errors << error;
        return ImportFailed;
    }
    // The finance file is staged only when share rows were imported, and it is written without
    // PackDataFile.
    if (!in.Shares.empty() && !StageIfChanged(writer, root, json.S(QStringLiteral("data.finance")), FinanceFileBytes(t.Finance), sum)) {
        errors << writer.Error();
        return ImportFailed;
    }
    if (!in.Holdings.empty()) {
        QHash<QString, QString> names;
        // Table names come first; QHash::insert of LatestNames then replaces them for every code
        // the inputs name.
        for (int i = 0; i < int(t.Codes.size()); ++i)
            names.insert(GbkField(t.Codes[size_t(i)].Code, 6), StripText(GbkField(t.Codes[size_t(i)].Name, 8)));
        names.insert(LatestNames(in.Names));
        QByteArray holdings;
        if (!BuildHoldings(root, json, in.Holdings, names, closes, holdings, error)) {
            errors << error;
            return ImportFailed;
        }
        if (!StageIfChanged(writer, root, json.S(QStringLiteral("data.path")) + QStringLiteral("ggcg.json"), holdings, sum)) {
            errors << writer.Error();
            return ImportFailed;
        }
    }
    // The tables last, the disclosure records after the stocks and seats they point at.
    const auto stageTable = [&](const char *config, const QByteArray &plain, const QByteArray &old) {
        if (plain == old)
            return true;
        ++sum.FilesWritten;
        return writer.Stage(json.S(QString::fromLatin1(config)), PackDataFile(plain, key));
    };
    // The three tables are staged in this order; the first failure stops the rest through ||.
    if (!stageTable("data.code", RecordBytes(t.Codes), RecordBytes(before.Codes))
        || !stageTable("data.yyb", RecordBytes(t.Seats), RecordBytes(before.Seats))
        || !stageTable("data.lhb", RecordBytes(t.Records), RecordBytes(before.Records))) {
        errors << writer.Error();
        return ImportFailed;
    }
    if (opt.Progress)
        opt.Progress(QStringLiteral("writing"), 0, 1);
    // Nothing staged is in place before Commit; on failure the error comes from the writer.
    if (!writer.Commit()) {
        errors << writer.Error();
        return ImportFailed;
    }
    if (opt.Progress)
        opt.Progress(QStringLiteral("writing"), 1, 1);

    // The merge and table counts are filled only after a successful commit.
    sum.Days = stats.Days;
    sum.FirstDate = stats.FirstDate;
    sum.LastDate = stats.LastDate;
    sum.ListingsKept = merge.Kept;
    sum.ListingsDropped = merge.Dropped;
    sum.HistoryRowsDropped = merge.HistoryRowsDropped;
    sum.Records = stats.Records;
    sum.RecordsReplaced = stats.Replaced;
    sum.NewStocks = stats.NewStocks;
    sum.NewSeats = stats.NewSeats;
    sum.Names = stats.Names;
    sum.FinanceRecords = stats.FinanceRecords;
    sum.Holdings = int(in.Holdings.size());
    sum.HoldingsSkipped = in.HoldingsSkipped;
    return ImportDone;
}

// The files line lists the count of each kind in the map's key order, or "none". The date range
// appears only when Days is nonzero. The history, holdings, totals and bad-row lines appear only
// when their counts are nonzero.
QStringList SummaryLines(const TImportSummary &s)
{
    QStringList kinds;
    for (const auto &[kind, n] : s.FilesByKind)
        kinds << QStringLiteral("%1 %2").arg(n).arg(kind);
    QStringList lines;
    lines << QStringLiteral("files: %1").arg(kinds.isEmpty() ? QStringLiteral("none") : kinds.join(QStringLiteral(", ")));
    lines << QStringLiteral("days: %1%2").arg(s.Days).arg(s.Days ? QStringLiteral(" (%1 to %2)").arg(FormatYmd(s.FirstDate), FormatYmd(s.LastDate)) : QString());
    lines << QStringLiteral("listings: %1 kept, %2 dropped (a second reason the same day)").arg(s.ListingsKept).arg(s.ListingsDropped);
    if (s.HistoryRowsDropped)
        lines << QStringLiteral("seat history rows left out: %1 (a second reason, or a listing top_inst gives)").arg(s.HistoryRowsDropped);
    lines << QStringLiteral("records: %1 written, %2 replaced").arg(s.Records).arg(s.RecordsReplaced);
    lines << QStringLiteral("new stocks: %1, new seats: %2, names set: %3").arg(s.NewStocks).arg(s.NewSeats).arg(s.Names);
    lines << QStringLiteral("bars: %1 in %2 files").arg(s.Bars).arg(s.BarFiles);
    lines << QStringLiteral("finance records: %1").arg(s.FinanceRecords);
    if (s.Holdings || s.HoldingsSkipped)
        lines << QStringLiteral("holding changes: %1, left out: %2 (no price, or not an executive's)").arg(s.Holdings).arg(s.HoldingsSkipped);
    if (s.TotalsChecked)
        lines << QStringLiteral("one-day listings whose records add up to top_list's totals: %1 of %2").arg(s.TotalsMatched).arg(s.TotalsChecked);
    if (s.BadRows)
        lines << QStringLiteral("bad rows skipped: %1").arg(s.BadRows);
    lines << QStringLiteral("files written: %1").arg(s.FilesWritten);
    return lines;
}
