// Times loading the data set and every report view on it, with the bar cache empty before each run
// (cold) and kept from the run before (warm), against the floor of each view: one pass over the records
// of its window plus the bar reads it needs. Also the memory beyond the decoded images and the bar cache's
// size. Run in the folder of a data set (bench/run.sh makes the full demo set): bench_views END [VIEW].
#include "BenchCommon.h"
#include "ReportViews.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/BarCache.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "views/LhbSettings.h"
#include "views/StockChart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const TReportView *FindView(const QString &name)
{
    for (const TReportView &v : ReportViews())
        if (v.Name == name)
            return &v;
    return nullptr;
}

// What a view needs at least: the records of its window, once, and the bars it shows or tests.
enum class TBars { None, Newest, OfDate, FollowUps, OneFile };

struct TCase
{
    QString view;
    int days;
    int type;    // flavour of view 2
    TBars bars;
    double target; // ms; 0: 1.5 times the floor
    double warmTarget = 0;
};

// One pass over the records of the window, as every view makes at least: the stocks it lists, and the
// stocks and dates of the records that a follow-up test would read bars for.
struct TPass
{
    std::vector<char> listed;
    std::vector<std::pair<int, qint32>> followed;
};

TPass RecordPass(const QDate &end, int days, int type)
{
    TPass p;
    p.listed.assign(size_t(Stock.CodeCount()), 0);
    const TDayWindow window(end, 0, days);
    const TLhbRecord *recs = Stock.LhbRecords();
    for (int i = 0, n = Stock.LhbCount(); i < n; ++i) {
        const TLhbRecord &r = recs[i];
        if (Stock.ValidRecord(r) && window.Contains(r.Date)) {
            p.listed[size_t(r.cId)] = 1;
            if (type == 1 ? r.Buy > r.Sell : type == 2 ? r.Sell > r.Buy : false)
                p.followed.emplace_back(r.cId, r.Date);
        }
    }
    return p;
}

// The floor of a case: the pass, then the bar reads (every listed stock's newest bars, each listed stock's
// bar of the end date, or the dates column of each stock a follow-up test reads).
double Floor(const TCase &c, const QDate &end, bool warm)
{
    if (!warm)
        TBarCache::Instance().Clear();
    return bench::Median(5, [&] {
        if (!warm)
            TBarCache::Instance().Clear();
        const TPass p = RecordPass(end, c.view == u"5" ? 0 : c.days, c.type);
        TDayBar a, b;
        switch (c.bars) {
        case TBars::None: break;
        case TBars::Newest:
            for (int j = 0; j < Stock.CodeCount(); ++j)
                if (p.listed[size_t(j)])
                    Stock.NewestBars(Stock.CodeText(j), a, b);
            break;
        case TBars::OfDate:
            for (int j = 0; j < Stock.CodeCount(); ++j)
                if (p.listed[size_t(j)])
                    a = Stock.DayBar(Stock.CodeText(j), DateToInt(end), 0);
            break;
        case TBars::FollowUps: {
            std::vector<char> seen(size_t(Stock.CodeCount()), 0);
            for (const auto &f : p.followed)
                if (!seen[size_t(f.first)]) {
                    seen[size_t(f.first)] = 1;
                    TBarCache::Instance().Columns(Stock.BarPath(Stock.CodeText(f.first)));
                }
            break;
        }
        case TBars::OneFile:
            a = Stock.DayBar(Stock.CodeText(0), DateToInt(end), 0);
            break;
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Pub.Init();
    BuildDefaultTree(Json);
    LoadRunSubtree(Json);
    SetLhbDefaults(Json);

    // Loading: each time into empty images, from the file cache.
    const qint64 before = bench::StatusBytes("VmRSS:");
    bench::ResetPeak();
    const double loadMs = bench::Median(5, [] {
        Stock.Release();
        Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);
    });
    if (!Stock.MissingMessage().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(Stock.MissingMessage()));
        return 2;
    }
    const qint64 images = Stock.Code.Size() + Stock.Finance.Size() + Stock.Yyb.Size() + Stock.Lhb.Size();
    const double loadExtra = double(bench::StatusBytes("VmHWM:") - before - images) / 1048576.0;
    std::printf("# %d stocks, %d seats, %d records; decoded images %.1f MB\n", Stock.CodeCount(), Stock.YybCount(),
                Stock.LhbCount(), double(images) / 1048576.0);
    std::printf("%-26s %9s %9s %9s %9s %9s %9s\n", "step", "cold ms", "warm ms", "floor", "warm flr", "target",
                "extra MB");
    std::printf("%-26s %9.1f %9s %9s %9s %9.1f %9.1f\n", "LoadAll", loadMs, "", "", "", 180.0, loadExtra);
    std::fflush(stdout);

    TReportContext ctx;
    ctx.Params.EndDate = argc > 1 ? QDate::fromString(QString::fromLocal8Bit(argv[1]), QStringLiteral("yyyy-MM-dd"))
                                  : QDate::currentDate();
    const QDate end = ctx.Params.EndDate;
    // The stock and the seat at the top of the year's lists serve the drill-downs; the thirty most listed
    // seats are the watch list.
    TReportGrids g;
    ctx.Params.Days = 365;
    FindView(QStringLiteral("1"))->Run(ctx, g);
    const QString code = g.Left.Cell(2, 1);
    FindView(QStringLiteral("2"))->Run(ctx, g);
    const QString seat = Stock.YybName(Stock.YybIndex(g.Left.Cell(1, 1)));
    JsonValue watched = JsonValue::array();
    for (int r = 1; r <= 30 && r < g.Left.RowCount(); ++r)
        watched.push_back(Stock.YybIndex(g.Left.Cell(1, r)));
    // Seat schemes ending on the end date, showing buy successes.
    const auto scheme = [&](int days) {
        return JsonValue::parse(ToUtf8(QStringLiteral(R"({"1":{"5":true,"6":%1,"7":%2},"2":{"0":true,"3":true},"3":{}})")
                                           .arg(DateToInt(end.addDays(-(days - 1))))
                                           .arg(DateToInt(end))));
    };

    std::vector<TCase> cases;
    for (int d : {7, 365, 3650}) {
        cases.push_back({QStringLiteral("1"), d, 0, TBars::Newest, 30});
        cases.push_back({QStringLiteral("7"), d, 0, TBars::Newest, 30});
        cases.push_back({QStringLiteral("2"), d, 0, TBars::None, 0});
        cases.push_back({QStringLiteral("2"), d, 1, TBars::FollowUps, d == 7 ? 40. : d == 365 ? 120. : 150., d == 3650 ? 60. : 0});
        cases.push_back({QStringLiteral("2"), d, 2, TBars::FollowUps, d == 7 ? 40. : d == 365 ? 120. : 150., d == 3650 ? 60. : 0});
        cases.push_back({QStringLiteral("6"), d, 1, TBars::FollowUps, d == 7 ? 40. : d == 365 ? 120. : 150., d == 3650 ? 60. : 0});
        cases.push_back({QStringLiteral("3"), d, 0, TBars::None, 0});
        cases.push_back({QStringLiteral("4"), d, 0, TBars::None, 0});
        cases.push_back({QStringLiteral("11"), d, 0, TBars::None, 0});
        cases.push_back({QStringLiteral("21"), d, 0, TBars::None, 0});
        cases.push_back({QStringLiteral("211"), d, 0, TBars::OneFile, 0});
        cases.push_back({QStringLiteral("31"), d, 0, TBars::None, 0});
        // The follow-up study of the most active seat reads the bars of that seat's stocks.
        cases.push_back({QStringLiteral("22"), d, 0, TBars::None, 100});
    }
    cases.push_back({QStringLiteral("5"), 0, 0, TBars::OfDate, 0});

    // A second argument runs only that view (for a profiler).
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const TCase &c : cases) {
        if (!only.isEmpty() && c.view != only)
            continue;
        const TReportView *view = FindView(c.view);
        ctx.Params.Days = c.days;
        ctx.Type = c.type;
        ctx.Args.clear();
        for (const QString &arg : view->Args)
            ctx.Args << (arg == u"SEAT" ? seat : code);
        ctx.HasAttention = c.view == u"4";
        ctx.Attention = watched;
        ctx.HasScheme = c.view == u"6";
        ctx.Scheme = scheme(c.days);
        qint64 extra = 0;
        auto run = [&](bool warm) {
            return bench::Median(5, [&] {
                if (!warm)
                    TBarCache::Instance().Clear();
                TReportGrids grids;
                for (TStringGrid *grid : {&grids.Left, &grids.Top, &grids.Bottom})
                    ClearGrid(*grid, 1, 0);
                const qint64 rss = bench::StatusBytes("VmRSS:");
                bench::ResetPeak();
                view->Run(ctx, grids);
                extra = std::max(extra, bench::StatusBytes("VmHWM:") - rss);
            });
        };
        const double cold = run(false);
        const double warm = run(true);
        const int cachedFiles = TBarCache::Instance().Entries();
        const qint64 cachedBytes = TBarCache::Instance().Bytes();
        const double floorCold = Floor(c, end, false), floorWarm = Floor(c, end, true);
        const double target = c.target > 0 ? c.target : 1.5 * floorCold;
        QString name = c.view == u"5" ? QStringLiteral("view 5, end date")
                                      : QStringLiteral("view %1%2, %3 d").arg(c.view, c.view == u"2" ? QStringLiteral("/%1").arg(c.type) : QString()).arg(c.days);
        std::printf("%-26s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f%s\n", qPrintable(name), cold, warm, floorCold, floorWarm,
                    target, double(extra) / 1048576.0,
                    c.warmTarget > 0 ? qPrintable(QStringLiteral("   warm target %1; bar cache %2 files, %3 MB")
                                                      .arg(c.warmTarget).arg(cachedFiles)
                                                      .arg(double(cachedBytes) / 1048576.0, 0, 'f', 1))
                                     : "");
        std::fflush(stdout);
    }
    // The chart data of the stock and the seat above: bars, listings and the seat's trades.
    const int cId = Stock.CodeIndex(code);
    const int yId = Stock.YybIndex(seat);
    for (int days : {7, 365, 3650}) {
        ctx.Params.Days = days;
        qint64 extra = 0;
        std::size_t shown = 0;
        const double ms = bench::Median(5, [&] {
            const qint64 rss = bench::StatusBytes("VmRSS:");
            bench::ResetPeak();
            const TStockChart chart = StockChart(Stock, ctx.Params, cId, yId);
            extra = std::max(extra, bench::StatusBytes("VmHWM:") - rss);
            shown = chart.Bars.size() + chart.Listings.size() + chart.SeatTrades.size();
        });
        std::printf("%-26s %9.1f %9s %9s %9s %9.1f %9.1f\n", qPrintable(QStringLiteral("chart data, %1 d").arg(days)), ms,
                    "", "", "", 20.0, double(extra) / 1048576.0);
        if (shown == 0)
            std::printf("# the chart of %s is empty\n", qPrintable(code));
    }
    std::printf("# bar cache after the runs: %d files, %.1f MB (bound %.0f MB)\n", TBarCache::Instance().Entries(),
                double(TBarCache::Instance().Bytes()) / 1048576.0, double(TBarCache::Instance().Limit()) / 1048576.0);
    return 0;
}
