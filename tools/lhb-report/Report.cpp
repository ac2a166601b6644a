/*
 * Runs one named report view from the command line over the data set in the current folder and
 * prints what it writes. Views register themselves into a shared list. RunReport parses the
 * options into a TReportContext, finds the view by name and checks its argument count, loads
 * settings and the data set, and lets the view fill three grids. Each grid holding text is printed
 * as tab- or comma-separated lines. Exit status is 0 when printed, 1 when the view reports
 * something not found, and 2 for bad arguments or a nonempty missing-data message.
 */
#include "Report.h"

#include "app/Config.h"
#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/Stock.h"
#include "kit/CellStyle.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "views/LhbSettings.h"
#include "ReportViews.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

QString UsageText()
{
    QString text = QStringLiteral("usage: lhb-report [--end YYYY-MM-DD] [--days N] [--type 0|1|2] [--attention LIST] [--scheme JSON]\n"
                                  "                  [--raw] [--csv] VIEW [ARG...]\n");
    std::vector<TReportView> views = ReportViews();
    // Sorts a copy, so the registry keeps its order of registration.
    std::sort(views.begin(), views.end(), [](const TReportView &x, const TReportView &y) { return x.Name < y.Name; });
    for (const TReportView &v : views)
        text += QStringLiteral("  %1 %2\n").arg((v.Name + u' ' + v.Args.join(u' ')).leftJustified(16), v.Summary);
    text += QStringLiteral("Run in the folder that holds the data set; nothing is written there.\n");
    return text;
}

struct TOptions
{
    TReportContext ctx;
    bool raw = false;
    bool csv = false;
    QString view;
};

bool RowEmpty(const TStringGrid &grid, int row)
{
    for (int c = 0; c < grid.ColCount(); ++c)
        if (!grid.Cell(c, row).isEmpty())
            return false;
    return true;
}

// True when the grid holds any text: a header, or rows (the seat filter without a figure set writes no header).
bool Written(const TStringGrid &grid)
{
    for (int r = 0; r < grid.RowCount(); ++r)
        if (!RowEmpty(grid, r))
            return true;
    return false;
}

// Parses the options; an error text when they are not understood.
QString ParseArgs(const QStringList &args, TOptions &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Takes the next argument and advances i past it; false when none is left.
        auto value = [&](QString &v) {
            if (i + 1 >= args.size())
                return false;
            v = args.at(++i);
            return true;
        };
        QString v;
        if (a == u"--end") {
            if (!value(v))
                return QStringLiteral("--end needs a date");
            const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                return QStringLiteral("not a date: %1").arg(v);
            o.ctx.Params.EndDate = d;
        } else if (a == u"--days") {
            if (!value(v))
                return QStringLiteral("--days needs a number");
            bool ok = false;
            const int n = v.toInt(&ok);
            // Text like 12x or -1 is refused here, before Days is touched.
            if (!ok || n < 0 || n > 99999)
                return QStringLiteral("--days takes a whole number from 0 to 99999: %1").arg(v);
            o.ctx.Params.Days = n;
        } else if (a == u"--type") {
            if (!value(v))
                return QStringLiteral("--type needs 0, 1 or 2");
            // Compared as text, so forms like 01 or +1, which toInt would accept, are refused.
            if (v != u"0" && v != u"1" && v != u"2")
                return QStringLiteral("--type takes 0, 1 or 2: %1").arg(v);
            o.ctx.Type = v.toInt();
        } else if (a == u"--attention") {
            if (!value(v))
                return QStringLiteral("--attention needs a list of seat indexes");
            // Set even for an empty list, which then replaces the stored one; an empty item, as in
            // 3,,4, fails toLongLong and is refused.
            o.ctx.HasAttention = true;
            o.ctx.Attention = JsonValue::array();
            // "3,17,42", blanks around items allowed; an empty text is an empty list. Which integers name
            // a seat is decided as for the stored list.
            if (!v.trimmed().isEmpty()) {
                for (const QString &item : v.split(u',')) {
                    bool ok = false;
                    o.ctx.Attention.push_back(item.trimmed().toLongLong(&ok));
                    if (!ok)
                        return QStringLiteral("--attention takes seat indexes separated by commas: %1").arg(v);
                }
            }
        } else if (a == u"--scheme") {
            if (!value(v))
                return QStringLiteral("--scheme needs a JSON object");
            o.ctx.HasScheme = true;
            o.ctx.Scheme = JsonValue::parse(ToUtf8(v), nullptr, false);
            // Any text that does not parse to an object, bad JSON included, is refused.
            if (!o.ctx.Scheme.is_object())
                return QStringLiteral("--scheme takes a JSON object: %1").arg(v);
        } else if (a == u"--raw") {
            o.raw = true;
        } else if (a == u"--csv") {
            o.csv = true;
        } else if (a.startsWith(u"--")) {
            return QStringLiteral("unknown option: %1").arg(a);
        } else if (o.view.isEmpty()) {
            o.view = a;
        } else {
            o.ctx.Args.append(a);
        }
    }
    if (o.view.isEmpty())
        return QStringLiteral("no view given");
    return QString();
}

std::vector<TReportView> &Registry()
{
    // A function-local static is built on first use, so RegisterReportView works whenever it runs,
    // even during other files' static initialization.
    static std::vector<TReportView> views;
    return views;
}

} // namespace

bool RegisterReportView(TReportView view)
{
    Registry().push_back(std::move(view));
    return true;
}

const std::vector<TReportView> &ReportViews()
{
    return Registry();
}

std::vector<int> WatchList(const TReportContext &ctx)
{
    // Defaults are set before run.lhb.attention is read; a --attention list replaces the stored
    // one, and AttentionList gets the seat count as its bound.
    SetLhbDefaults(Json);
    return AttentionList(ctx.HasAttention ? &ctx.Attention : Json.O(QStringLiteral("run.lhb.attention")),
                         Stock.YybCount());
}

void PrintGrid(const TStringGrid &grid, QTextStream &out, bool raw, bool csv)
{
    int rows = grid.RowCount();
    // A grid with a header and one empty row prints the header only.
    if (rows == 2 && RowEmpty(grid, 1))
        rows = 1; // the placeholder row of an empty grid
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < grid.ColCount(); ++c) {
            const QString &text = grid.Cell(c, r);
            // Without --raw each cell is formatted by CellLook from its column's header text and
            // its row, with row 0 as the header.
            QString shown = raw ? text : CellLook(grid.Cell(c, 0), text, r, r == 0).text;
            cells.append(csv ? CsvField(shown) : shown);
        }
        // CSV rows pass each field through CsvField and end in CRLF; other output uses tabs and
        // LF.
        out << cells.join(csv ? u',' : u'\t') << (csv ? "\r\n" : "\n");
    }
}

int RunReport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TOptions o;
    const QString problem = ParseArgs(args, o);

    const TReportView *view = nullptr;
    for (const TReportView &v : ReportViews())
        if (o.view == v.Name)
            view = &v;

    QString error = problem;
    if (error.isEmpty() && !view)
        error = QStringLiteral("unknown view: %1").arg(o.view);
    // Reached only when error is still empty, which means a view was found, so view is not null
    // here.
    if (error.isEmpty() && o.ctx.Args.size() != view->Args.size())
        error = QStringLiteral("view %1 takes %2 argument(s)").arg(o.view).arg(view->Args.size());
    // A parse problem, when present, outranks an unknown view or a wrong argument count.
    if (!error.isEmpty()) {
        err << "lhb-report: " << error << "\n" << UsageText();
        err.flush();
        return 2;
    }

    Pub.Init();
    BuildDefaultTree(Json);
    LoadRunSubtree(Json);
    Stock.Release(); // a fresh read of the data set at every run
    // LoadAll takes the app.pass value and the tree, so the settings must be built and loaded just
    // above.
    Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);
    const QString missing = Stock.MissingMessage();
    if (!missing.isEmpty()) {
        err << missing << "\n";
        err.flush();
        return 2;
    }

    TReportGrids grids;
    for (TStringGrid *g : {&grids.Left, &grids.Top, &grids.Bottom})
        ClearGrid(*g, 1, 0); // as after a mode switch
    // A non-empty return names what the view could not find, and nothing is printed then.
    const QString notFound = view->Run(o.ctx, grids);
    if (!notFound.isEmpty()) {
        err << "not found: " << notFound << "\n";
        err.flush();
        return 1;
    }
    // Print the grids the view wrote into (a header, or rows under an empty header), left to right, top
    // to bottom.
    bool first = true;
    for (const TStringGrid *g : {&grids.Left, &grids.Top, &grids.Bottom}) {
        if (!Written(*g))
            continue;
        if (!first)
            out << (o.csv ? "\r\n" : "\n");
        PrintGrid(*g, out, o.raw, o.csv);
        first = false;
    }
    out.flush();
    return 0;
}
