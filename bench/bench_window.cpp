// Times the seat analysis window on a data set: each mode's click (computation, filling the grids and
// the drill-downs) and the drawing of the window afterwards. Run in the folder of a data set with
// QT_QPA_PLATFORM=offscreen (bench/run.sh does).
#include "app/Config.h"
#include "app/Json.h"
#include "data/Stock.h"
#include "forms/frmLHB.h"
#include "forms/frmLHB_Chart.h"
#include "forms/frmLHB_Study.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "kit/StockChartView.h"
#include "views/StockChart.h"

#include <QApplication>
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
    QMainWindow main;
    SkinKit.ApplyFormSkin(&main);
    auto *lhb = new TFormLHB;
    main.setCentralWidget(lhb);
    main.resize(1280, 800);
    if (argc > 1)
        lhb->EditDate->setDate(QDate::fromString(QString::fromLocal8Bit(argv[1]), QStringLiteral("yyyy-MM-dd")));
    main.show();
    QApplication::processEvents();
    std::printf("%-24s %10s %10s\n", "window step", "click ms", "draw ms");
    for (int days : {7, 365, 3650}) {
        lhb->EditDay->setValue(days);
        for (int mode : {1, 2, 3, 7, 4, 5, 6}) {
            std::vector<double> click, draw;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer t;
                t.start();
                lhb->ModeButton(mode)->click();
                click.push_back(double(t.nsecsElapsed()) / 1e6);
                t.restart();
                lhb->repaint();
                lhb->grab();
                draw.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::sort(click.begin(), click.end());
            std::sort(draw.begin(), draw.end());
            std::printf("mode %d, %4d days %10.1f %10.1f   (%d rows)\n", mode, days, click[1], draw[1],
                        lhb->GridLeft->Grid.RowCount() - 1);
            if (mode == 5 || mode == 6)
                continue;
        }
        // Drilling down: a click on the second row of the left grid in mode 2.
        lhb->ModeButton(2)->click();
        QElapsedTimer t;
        t.start();
        lhb->GridLeft->SetRow(2);
        std::printf("mode 2 row click, %4d d %8.1f\n", days, double(t.nsecsElapsed()) / 1e6);
    }
    ChartPanel(lhb);
    return 0;
}
