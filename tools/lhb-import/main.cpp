// lhb-import: builds and updates a client working folder's data set from public exports (CSV).
#include "ProgressBar.h"

#include "import/Importer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const char *usage =
        "usage: lhb-import --out DIR [--keep-going] INPUT...\n"
        "  INPUT: a CSV export (Tushare top_inst, top_list, daily, stock_basic, daily_basic, stk_holdertrade;\n"
        "         akshare stock_lhb_yyb_detail_em, stock_zh_a_hist, stock_hold_management_detail_em),\n"
        "         or a folder searched recursively for *.csv\n"
        "  --keep-going: skip bad rows and count them instead of stopping at the first\n"
        "exit status: 0 done, 1 the data set could not be locked, read or written, 2 bad arguments or input;\n"
        "the data set is unchanged unless the status is 0\n";
    TImportOptions opt;
    const QStringList args = app.arguments().mid(1);
    // Options and inputs may come in any order; --help prints the usage and exits 0 even after
    // earlier arguments.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // An --out with nothing after it falls through to the unknown-option branch and exits with
        // status 2.
        if (a == u"--out" && i + 1 < args.size()) {
            opt.OutDir = args.at(++i);
        } else if (a == u"--keep-going") {
            opt.KeepGoing = true;
        } else if (a == u"--help" || a == u"-h") {
            err << usage;
            return 0;
        } else if (a.startsWith(u"--")) {
            err << "lhb-import: unknown option: " << a << "\n" << usage;
            return 2;
        } else {
            // Any argument not starting with --, a lone -x included, is taken as an input.
            opt.Inputs << a;
        }
    }
    if (opt.OutDir.isEmpty() || opt.Inputs.isEmpty()) {
        err << usage;
        return 2;
    }
    TProgressBar progress;
    // The callback holds progress by reference; progress lives until main returns, past RunImport.
    opt.Progress = [&progress](const QString &phase, qint64 done, qint64 total) { progress.Show(phase, done, total); };
    TImportSummary summary;
    QStringList messages;
    const TImportStatus status = RunImport(opt, summary, messages);
    // Cleared before any message is printed, so no message shares the bar's line.
    progress.Clear();
    // Skipped rows are listed up to a point; the summary counts them all.
    const int shown = 20;
    // Only the first 20 messages print, e.g. 25 messages give 20 lines and "... and 5 more".
    for (int i = 0; i < messages.size() && i < shown; ++i)
        err << "lhb-import: " << messages.at(i) << "\n";
    if (messages.size() > shown)
        err << "lhb-import: ... and " << messages.size() - shown << " more\n";
    if (status != ImportDone) {
        err << "lhb-import: nothing was changed in " << opt.OutDir << "\n";
        // The status's own value is the exit code; the usage text gives 1 and 2 for failures.
        return int(status);
    }
    // The summary is printed only after a successful import.
    for (const QString &line : SummaryLines(summary))
        err << "lhb-import: " << line << "\n";
    return 0;
}
