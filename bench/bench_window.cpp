// Times the seat analysis window on a data set: each mode's click (the computation, filling the grids and
// the drill-downs of the first row), the same view computed alone on a bare grid, the drawing of the
// window afterwards, and how often the gauge let the window repaint during a click. Mode 2 in its three
// flavours (the flavour chosen, then " 计算 "), mode 4 with the thirty most listed seats watched, mode 6
// with a scheme over the day count showing buy successes; then the chart panel. Run in the folder of a
// data set with QT_QPA_PLATFORM=offscreen (bench/run.sh does).
#include "BenchCommon.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "forms/frmLHB.h"
#include "forms/frmLHB_Chart.h"
#include "forms/frmLHB_Study.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "kit/StockChartView.h"
#include "views/ActiveStocks.h"
#include "views/DailyList.h"
#include "views/Intention.h"
#include "views/LeadingSeats.h"
#include "views/LhbSettings.h"
#include "views/NetBuying.h"
#include "views/SeatFilter.h"
#include "views/StockChart.h"
#include "views/WatchedSeats.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Milliseconds of one call.
double Ms(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The median time of making rows 2 to 12 of a grid current in turn, with what follows each.
double RowChanges(TGridView *grid, const std::function<void()> &after)
{
    std::vector<double> ms;
    for (int r = 2; r <= 12 && r < grid->Grid.RowCount(); ++r)
        ms.push_back(Ms([&]() {
            grid->SetRow(r);
            after();
        }));
    return Median(ms);
}

// The chart panel: a selection change with the panel hidden and with the stock chart shown (its data and
// its drawing included), the chart's data and drawing alone, and a change of seat with the study shown.
void ChartPanel(TFormLHB *lhb)
{
    TLhbChartPanel *panel = lhb->PanelChart;
    const auto draw = [panel]() { panel->Chart->repaint(); };
    std::printf("\n%-34s %8s %8s %8s %8s %8s\n", "chart panel (ms, medians)", "hidden", "shown", "data", "drawing",
                "bars");
    for (int days : {7, 365, 3650}) {
        lhb->EditDay->setValue(days);
        for (int mode : {1, 2}) {
            lhb->ButtonChart->setChecked(false);
            lhb->ModeButton(mode)->click();
            TGridView *grid = mode == 1 ? lhb->GridLeft : lhb->GridTop; // mode 2: the most listed seat's stocks
            const double hidden = RowChanges(grid, []() {});
            lhb->ButtonChart->setChecked(true);
            panel->ShowPage(0);
            const double shown = RowChanges(grid, draw);
            const TChartFocus f = panel->Focus();
            std::vector<double> data, drawing;
            for (int i = 0; i < 5; ++i) {
                TStockChart chart;
                data.push_back(Ms([&]() { chart = StockChart(Stock, f.Params, f.cId, f.yId); }));
                drawing.push_back(Ms([&]() {
                    panel->Chart->SetChart(chart, panel->Chart->Title(), QString());
                    panel->Chart->repaint();
                }));
            }
            std::printf("mode %d row change, %4d days %10.1f %8.1f %8.1f %8.1f %8d\n", mode, days, hidden, shown,
                        Median(data), Median(drawing), int(panel->Chart->Chart().Bars.size()));
        }
        // The study of the seat in the left grid's first row (the most listed one) after another seat.
        panel->ShowPage(1);
        std::vector<double> study;
        for (int i = 0; i < 3; ++i) {
            lhb->GridLeft->SetRow(2);
            study.push_back(Ms([&]() { lhb->GridLeft->SetRow(1); }));
        }
        std::printf("mode 2 seat change with the study, %4d days %6.1f   (%d net buys)\n", days, Median(study),
                    panel->Study->Study().Buys.Trades);
    }
    lhb->ButtonChart->setChecked(false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InitSkinApplication();
    Pub.Init();
    BuildDefaultTree(Json);
    LoadRunSubtree(Json);
    SetLhbDefaults(Json);
    QMainWindow main;
    SkinKit.ApplyFormSkin(&main);
    auto *lhb = new TFormLHB;
    main.setCentralWidget(lhb);
    main.resize(1280, 800);
    const QDate end = argc > 1 ? QDate::fromString(QString::fromLocal8Bit(argv[1]), QStringLiteral("yyyy-MM-dd"))
                               : QDate::currentDate();
    lhb->EditDate->setDate(end);
    main.show();
    QApplication::processEvents();
    Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);

    // The thirty seats listed most in the year are the watch list.
    TStringGrid top;
    ClearGrid(top, 1, 0);
    ShowGrid2(Stock, TViewParams{end, 365}, 0, top);
    JsonValue watched = JsonValue::array();
    std::vector<int> watchList;
    for (int r = 1; r <= 30 && r < top.RowCount(); ++r) {
        watchList.push_back(Stock.YybIndex(top.Cell(1, r)));
        watched.push_back(watchList.back());
    }
    Json.Put(QStringLiteral("run.lhb.attention"), watched);

    std::printf("%-28s %9s %9s %9s %9s\n", "window step", "click ms", "view ms", "more ms", "draw ms");
    for (int days : {7, 365, 3650}) {
        lhb->EditDay->setValue(days);
        const TViewParams p{end, days};
        const JsonValue scheme = JsonValue::parse(
            ToUtf8(QStringLiteral(R"({"1":{"5":true,"6":%1,"7":%2},"2":{"0":true,"3":true},"3":{}})")
                       .arg(DateToInt(end.addDays(-(days - 1))))
                       .arg(DateToInt(end))));
        Json.Put(QStringLiteral("run.lhb.filter"), scheme);
        struct TStep
        {
            const char *name;
            int mode;
            int flavour; // mode 2: chosen, then " 计算 "
            std::function<void(TStringGrid &, TStringGrid &)> view;
        };
        const std::vector<TStep> steps = {
            {"mode 1", 1, -1, [&](TStringGrid &l, TStringGrid &) { ShowGrid1(Stock, p, l); }},
            {"mode 2, flavour 0", 2, -1, [&](TStringGrid &l, TStringGrid &) { ShowGrid2(Stock, p, 0, l); }},
            {"mode 2, flavour 1", 2, 1, [&](TStringGrid &l, TStringGrid &) { ShowGrid2(Stock, p, 1, l); }},
            {"mode 2, flavour 2", 2, 2, [&](TStringGrid &l, TStringGrid &) { ShowGrid2(Stock, p, 2, l); }},
            {"mode 3", 3, -1, [&](TStringGrid &l, TStringGrid &) { ShowGrid3(Stock, p, l); }},
            {"mode 7", 7, -1, [&](TStringGrid &l, TStringGrid &) { ShowGrid7(Stock, p, l); }},
            {"mode 4, 30 seats", 4, -1, [&](TStringGrid &l, TStringGrid &) { ShowGrid4(Stock, p, watchList, l); }},
            {"mode 5", 5, -1, [&](TStringGrid &l, TStringGrid &b) { ShowGrid5(Stock, p, l, b); }},
            {"mode 6, buy successes", 6, -1,
             [&](TStringGrid &l, TStringGrid &) { ShowGrid6(Stock, scheme, watchList, QDate::currentDate(), l); }},
        };
        for (const TStep &s : steps) {
            if ((s.mode == 5) && days != 7)
                continue; // the day count plays no part
            const double view = bench::Median(3, [&] {
                TStringGrid l, b;
                ClearGrid(l, 1, 0);
                ClearGrid(b, 1, 0);
                s.view(l, b);
            });
            double draw = 0;
            const int pumpsBefore = SkinKit.PumpCount;
            const double click = bench::Median(3, [&] {
                if (s.flavour < 0) {
                    lhb->ModeButton(s.mode)->click();
                } else {
                    if (lhb->ToolTag != 2)
                        lhb->ModeButton(2)->click();
                    lhb->ComboChoice->setCurrentIndex(s.flavour);
                    lhb->ModeButton(10)->click();
                }
            });
            const int pumps = SkinKit.PumpCount - pumpsBefore;
            draw = bench::Median(3, [&] {
                lhb->repaint();
                lhb->grab();
            });
            std::printf("%-20s %4d d %9.1f %9.1f %9.1f %9.1f   (%d rows, %.1f repaints a click)\n", s.name, days, click,
                        view, click - view, draw, lhb->GridLeft->Grid.RowCount() - 1, pumps / 3.0);
            std::fflush(stdout);
        }
        // Drilling down: a click on the second row of the left grid in mode 2.
        lhb->ModeButton(2)->click();
        const double row = bench::Median(3, [&] {
            lhb->GridLeft->SetRow(1);
            lhb->GridLeft->SetRow(2);
        }) / 2;
        std::printf("%-20s %4d d %9.1f\n", "mode 2, row click", days, row);
    }
    ChartPanel(lhb);
    return 0;
}
