// Times loading the data set and every report view on it, and the memory each needs beyond the
// decoded images. Run in the folder of a data set (bench/run.sh makes the full demo set).
#include "ReportViews.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Stock.h"
#include "views/LhbSettings.h"
#include "views/StockChart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Resident and peak resident memory of this process, in bytes.
qint64 StatusBytes(const char *field)
{
    // Values in /proc/self/status are in kB, hence the * 1024. The function returns 0 when the
    // file cannot be read or the field is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// On Linux, writing 5 to clear_refs resets the peak (VmHWM) to the present resident size, so a
// later VmHWM read gives the peak since this call.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Searches the views by name in order and returns nullptr when none has it; the case loop skips
// such cases.
const TReportView *FindView(const QString &name)
{
    for (const TReportView &v : ReportViews())
        if (v.Name == name)
            return &v;
    return nullptr;
}

// days is the period in days, 0 for view 5, which takes one date. type stays 0 unless a case sets
// it.
struct TCase
{
    QString view;
    int days;
    double targetMs;
    int type = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With five runs per case, the median is the third fastest.
    const int repeats = 5;
    std::printf("%-30s %10s %10s %12s\n", "step", "ms", "target", "extra MB");
    std::fflush(stdout);

    // Settings are built before the memory baseline is taken, so their memory is not charged to
    // LoadAll.
    Pub.Init();
    BuildDefaultTree(Json);
    LoadRunSubtree(Json);
    SetLhbDefaults(Json);
    const qint64 before = StatusBytes("VmRSS:");
    ResetPeak();
    QElapsedTimer t;
    t.start();
    Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);
    const double loadMs = double(t.nsecsElapsed()) / 1e6;
    // These image sizes are subtracted from the peak below, so LoadAll's extra counts only what
    // loading needs beyond them.
    const qint64 images = Stock.Code.Size() + Stock.Finance.Size() + Stock.Yyb.Size() + Stock.Lhb.Size();
    // A data set with missing parts stops the benchmark with exit code 2 after its message.
    if (!Stock.MissingMessage().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(Stock.MissingMessage()));
        return 2;
    }
    const double loadExtra = double(StatusBytes("VmHWM:") - before - images) / 1048576.0;
    std::printf("%-30s %10.1f %10.1f %12.1f\n", "LoadAll", loadMs, 1500.0, loadExtra);
    std::printf("# %d stocks, %d seats, %d records; decoded images %.1f MB\n", Stock.CodeCount(), Stock.YybCount(),
                Stock.LhbCount(), double(images) / 1048576.0);

    // The stock and the seat at the top of the longest lists serve the drill-downs; the thirty most
    // listed seats are the watch list.
    TReportContext ctx;
    // The end date is today unless an argument in yyyy-MM-dd replaces it.
    ctx.Params.EndDate = QDate::currentDate();
    if (argc > 1)
        ctx.Params.EndDate = QDate::fromString(QString::fromLocal8Bit(argv[1]), QStringLiteral("yyyy-MM-dd"));
    // Dates become yyyymmdd integers for the scheme's custom range.
    const qint32 end = ctx.Params.EndDate.year() * 10000 + ctx.Params.EndDate.month() * 100 + ctx.Params.EndDate.day();
    // Going back 3649 days makes the range 3650 days long, counting both ends.
    const QDate start = ctx.Params.EndDate.addDays(-3649);
    const qint32 first = start.year() * 10000 + start.month() * 100 + start.day();
    TReportGrids g;
    ctx.Params.Days = 365;
    // The 365-day runs of view 1 and view 2 supply the drill-downs' stock and seat from cells of
    // their left grids.
    FindView(QStringLiteral("1"))->Run(ctx, g);
    const QString code = g.Left.Cell(2, 1);
    FindView(QStringLiteral("2"))->Run(ctx, g);
    const QString seat = Stock.YybName(Stock.YybIndex(g.Left.Cell(1, 1)));
    JsonValue watched = JsonValue::array();
    // Collects up to 30 seat indices, fewer when the grid has fewer rows.
    for (int r = 1; r <= 30 && r < g.Left.RowCount(); ++r)
        watched.push_back(Stock.YybIndex(g.Left.Cell(1, r)));
    // Seat schemes of 7 days, 365 days and a ten-year custom range, showing buy successes.
    const auto scheme = [](const QString &period) {
        // The period text fills object "1" of the scheme; the rest is the same for all three
        // schemes.
        return JsonValue::parse(ToUtf8(QStringLiteral(R"({"1":{%1},"2":{"0":true,"3":true},"3":{}})").arg(period)));
    };
    const std::vector<std::pair<int, JsonValue>> schemes = {
        {7, scheme(QStringLiteral(R"("0":true)"))},
        {365, scheme(QStringLiteral(R"("4":true)"))},
        {3650, scheme(QStringLiteral(R"("5":true,"6":%1,"7":%2)").arg(first).arg(end))},
    };

    std::vector<TCase> cases;
    const int spans[] = {7, 365, 3650};
    // Adds one case per span with that span's target, so each view is timed at 7, 365 and 3650
    // days.
    auto add = [&](const char *view, const double (&targets)[3], int type = 0) {
        for (int i = 0; i < 3; ++i)
            cases.push_back({QString::fromLatin1(view), spans[i], targets[i], type});
    };
    add("1", {100, 100, 100});
    add("11", {20, 20, 20});
    add("2", {50, 100, 300});
    add("2", {100, 300, 1000}, 1);
    add("2", {100, 300, 1000}, 2);
    add("3", {50, 100, 300});
    add("4", {50, 100, 300});
    add("7", {50, 100, 300});
    add("6", {100, 300, 1000});
    add("21", {20, 20, 50});
    add("211", {20, 20, 50});
    add("31", {20, 20, 50});
    add("22", {100, 100, 100}); // the follow-up study of the most active seat
    // View 5 gets days 0 and so matches no scheme.
    cases.push_back({QStringLiteral("5"), 0, 20});
    for (const TCase &c : cases) {
        const TReportView *view = FindView(c.view);
        // Views that FindView cannot find are skipped without printing a line.
        if (!view)
            continue;
        ctx.Params.Days = c.days;
        ctx.Type = c.type;
        ctx.Args.clear();
        for (const QString &arg : view->Args)
            ctx.Args << (arg == u"SEAT" ? seat : code);
        // Watched seats count only for view 4 and the scheme only for view 6, though both values
        // are set for every case.
        ctx.HasAttention = c.view == u"4";
        ctx.Attention = watched;
        ctx.HasScheme = c.view == u"6";
        // Picks the scheme whose span equals the case's days; when none matches, as for view 5,
        // ctx.Scheme keeps the last one set.
        for (const auto &s : schemes)
            if (s.first == c.days)
                ctx.Scheme = s.second;
        std::vector<double> times;
        qint64 extra = 0;
        for (int i = 0; i < repeats; ++i) {
            TReportGrids grids;
            // Each run gets fresh grids cleared the same way, so no run starts from an earlier
            // run's rows.
            for (TStringGrid *grid : {&grids.Left, &grids.Top, &grids.Bottom})
                ClearGrid(*grid, 1, 0);
            const qint64 rss = StatusBytes("VmRSS:");
            ResetPeak();
            t.restart();
            view->Run(ctx, grids);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            // extra keeps the largest rise of the peak over the resident size at a run's start,
            // across the runs.
            extra = std::max(extra, StatusBytes("VmHWM:") - rss);
        }
        std::sort(times.begin(), times.end());
        // Labels read like "view 2 type 1, 365 days"; type 0 adds nothing to the label.
        const QString name = c.view == u"5" ? QStringLiteral("view 5, one date")
                                            : QStringLiteral("view %1%2, %3 days")
                                                  .arg(c.view, c.type ? QStringLiteral(" type %1").arg(c.type) : QString())
                                                  .arg(c.days);
        std::printf("%-30s %10.1f %10.1f %12.1f\n", qPrintable(name), times[times.size() / 2], c.targetMs,
                    double(extra) / 1048576.0);
    }
    // The chart data of the stock and the seat above: bars, listings and the seat's trades.
    const int cId = Stock.CodeIndex(code);
    const int yId = Stock.YybIndex(seat);
    // The chart data is timed for the same three spans against a 20 ms target.
    for (int days : spans) {
        ctx.Params.Days = days;
        std::vector<double> times;
        qint64 extra = 0;
        std::size_t shown = 0;
        for (int i = 0; i < repeats; ++i) {
            const qint64 rss = StatusBytes("VmRSS:");
            ResetPeak();
            t.restart();
            const TStockChart chart = StockChart(Stock, ctx.Params, cId, yId);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            extra = std::max(extra, StatusBytes("VmHWM:") - rss);
            // shown holds the last run's counts and serves only to flag an empty chart.
            shown = chart.Bars.size() + chart.Listings.size() + chart.SeatTrades.size();
        }
        std::sort(times.begin(), times.end());
        std::printf("%-30s %10.1f %10.1f %12.1f\n", qPrintable(QStringLiteral("chart data, %1 days").arg(days)),
                    times[times.size() / 2], 20.0, double(extra) / 1048576.0);
        if (shown == 0)
            std::printf("# the chart of %s is empty\n", qPrintable(code));
    }
    return 0;
}
