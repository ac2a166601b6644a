// The seat window's chart panel: the stock chart and the seat study, driven through the real window
// over a small data set with known bars and trades, and on the demo set for screenshots.
#include "DemoData.h"
#include "Fixture.h"
#include "GuiTestMain.h"

#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "forms/frmLHB.h"
#include "forms/frmLHB_Chart.h"
#include "forms/frmLHB_Study.h"
#include "kit/GridView.h"
#include "kit/PathChartView.h"
#include "kit/Skin.h"
#include "kit/StockChartView.h"
#include "views/LhbSettings.h"
#include "views/SeatStudy.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace {

const QDate Day(2024, 3, 15); // a Friday

// Closes that go up and down, different for each bar.
std::vector<qint32> Closes(int n, qint32 base)
{
    std::vector<qint32> out;
    for (int i = 0; i < n; ++i)
        out.push_back(base + (i * 37 % 23) * 40 - (i % 5) * 90);
    return out;
}

// Three stocks, four seats. 600000 has 80 bars from 2024-01-01 (to 2024-04-19), 000001 ten bars from
// 2024-03-04, 300001 70 bars (to 2024-04-05). The seat 丙 has twelve net buys of 300001 from 03-04 to
// 03-19: 24 down to 13 bars follow them, so horizon 20 has five trades and every other horizon twelve.
struct TData
{
    int a, b, c, inst, jia, yi, bing;
};

TData WriteData(TFixture &fx)
{
    TData d;
    d.a = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    d.b = fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    d.c = fx.AddStock(QStringLiteral("300001"), QStringLiteral("特锐德"));
    d.inst = fx.AddSeat(QStringLiteral("机构专用"));
    d.jia = fx.AddSeat(QStringLiteral("甲证券营业部"));
    d.yi = fx.AddSeat(QStringLiteral("乙证券营业部"));
    d.bing = fx.AddSeat(QStringLiteral("丙证券营业部"));
    fx.AddRecord(d.a, d.inst, 900.0, 0.0, Ymd(2024, 3, 15));
    fx.AddRecord(d.a, d.jia, 100.0, 300.0, Ymd(2024, 3, 14));
    fx.AddRecord(d.a, d.jia, 80000.0, 0.0, Ymd(2024, 2, 21)); // in the margin before the period
    fx.AddRecord(d.a, d.yi, 50.0, 0.0, Ymd(2024, 2, 21));
    fx.AddRecord(d.a, d.yi, 70.0, 0.0, Ymd(2023, 6, 1)); // long before: not on the chart
    fx.AddRecord(d.b, d.jia, 500.0, 0.0, Ymd(2024, 3, 13));
    fx.AddRecord(d.b, d.yi, 0.0, 200.0, Ymd(2024, 3, 13));
    fx.AddRecord(d.b, d.yi, 0.0, 300.0, Ymd(2024, 3, 15));
    QDate t(2024, 3, 4);
    for (int i = 0; i < 12; t = t.addDays(1)) {
        if (t.dayOfWeek() > 5)
            continue;
        fx.AddRecord(d.c, d.bing, 1000.0 + i, 10.0, DateToInt(t));
        ++i;
    }
    fx.AddRecord(d.c, d.bing, 0.0, 400.0, Ymd(2024, 3, 12));
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 1, 1), Closes(80, 10000)));
    fx.WriteBars(QStringLiteral("000001"), BarsFrom(QDate(2024, 3, 4), Closes(10, 20000)));
    fx.WriteBars(QStringLiteral("300001"), BarsFrom(QDate(2024, 1, 1), Closes(70, 30000)));
    fx.WriteTables();
    return d;
}

struct TWindow
{
    QMainWindow main;
    TFormLHB *lhb = nullptr;
    bool exposed = false;

    explicit TWindow(const QDate &end = Day)
    {
        SkinKit.ApplyFormSkin(&main);
        SkinKit.InfoHook = [](const QString &, const QString &, const QString &) {};
        lhb = new TFormLHB;
        main.setCentralWidget(lhb);
        main.resize(1280, 760);
        lhb->EditDate->setDate(end);
        main.show();
        exposed = QTest::qWaitForWindowExposed(&main);
    }
    void Mode(int tag) { lhb->ModeButton(tag)->click(); }
    // The thirty days before the end date, with the panel showing the study.
    void OpenStudy()
    {
        lhb->EditDay->setValue(30);
        lhb->ButtonChart->click();
        lhb->PanelChart->ButtonStudy->click();
    }
    TLhbChartPanel *Panel() const { return lhb->PanelChart; }
    TStockChartView *Chart() const { return lhb->PanelChart->Chart; }
    TSeatStudyPanel *Study() const { return lhb->PanelChart->Study; }
    // Makes the row of a grid current whose cell under the caption holds the text.
    bool Select(TGridView *g, const QString &caption, const QString &text)
    {
        const int col = g->Grid.ColumnOf(caption);
        for (int r = 1; col >= 0 && r < g->Grid.RowCount(); ++r)
            if (g->Grid.Cell(col, r) == text) {
                g->SetRow(r);
                return g->Row() == r;
            }
        return false;
    }
};

QStringList Rows(const TStringGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c)
            cells << g.Cell(c, r);
        out << cells.join(u'|');
    }
    return out;
}

QString Screenshots()
{
    const QString dir = QStringLiteral(MV_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void hiddenByDefault();
    void followsTheSelection_data();
    void followsTheSelection();
    void candlesAndMarkers();
    void seatTrades();
    void studyShowsTheCoreFigures();
    void settingsChangeOnlyTheSuccesses();
    void screenshotsOnTheDemoSet();
    void niceTicks_data();
    void niceTicks();
};

void TestCharts::hiddenByDefault()
{
    TFixture fx;
    WriteData(fx);
    TWindow w;
    TFormLHB *l = w.lhb;
    QVERIFY(w.exposed);
    QVERIFY(!l->ButtonChart->isChecked());
    QVERIFY(l->PanelChart->isHidden());
    const auto geometry = [l]() {
        return QList<QRect>{l->PanelLeft->geometry(), l->PanelRight->geometry(), l->PanelTop->geometry(), l->PanelBottom->geometry()};
    };
    const QList<QRect> usual = geometry();
    QCOMPARE(l->PanelRight->geometry().bottom(), l->height() - 1);
    QCOMPARE(l->PanelTop->height(), l->PanelRight->height() / 2);
    // Hidden, the panel computes nothing.
    QVERIFY(w.Chart()->Chart().Bars.empty());

    l->ButtonChart->click();
    QVERIFY(l->ButtonChart->isChecked());
    QVERIFY(l->PanelChart->isVisible());
    QTRY_VERIFY(l->PanelRight->height() < usual[1].height());
    QCOMPARE(l->PanelChart->geometry().bottom(), l->height() - 1);
    QCOMPARE(l->PanelChart->width(), l->width());
    QTRY_COMPARE(l->PanelTop->height(), l->PanelRight->height() / 2);
    QCOMPARE(l->PanelLeft->width(), usual[0].width());
    QVERIFY(!w.Chart()->Chart().Bars.empty()); // shown, it follows the selected row at once

    // A mode switch leaves it as the user set it; switched off, the window has its usual layout again.
    w.Mode(5);
    QVERIFY(l->PanelChart->isVisible());
    w.Mode(1);
    l->ButtonChart->click();
    QVERIFY(l->PanelChart->isHidden());
    QTRY_COMPARE(geometry(), usual);
}

void TestCharts::followsTheSelection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<char>("stockGrid"); // L left, T top, B bottom: whose selected row names the stock
    QTest::addColumn<char>("seatGrid");  // and the seat, '-' none
    QTest::newRow("1 daily list: the left row's stock") << 1 << 'L' << '-';
    QTest::newRow("2 leading seats: the top row's stock, the left row's seat") << 2 << 'T' << 'L';
    QTest::newRow("3 active stocks: the left row's stock, the top row's seat") << 3 << 'L' << 'T';
    QTest::newRow("4 watched seats") << 4 << 'T' << 'L';
    QTest::newRow("5 intention: the buying list's stock") << 5 << 'L' << '-';
    QTest::newRow("5 intention: the selling list's stock when it is clicked") << 5 << 'B' << '-';
    QTest::newRow("7 net buying") << 7 << 'L' << 'T';
}

void TestCharts::followsTheSelection()
{
    QFETCH(int, mode);
    QFETCH(char, stockGrid);
    QFETCH(char, seatGrid);
    TFixture fx;
    const TData d = WriteData(fx);
    Json.Put(QStringLiteral("run.lhb.attention"), JsonValue::array({d.yi, d.jia}));
    TWindow w;
    w.lhb->ButtonChart->click();
    w.Mode(mode);
    const auto grid = [&](char g) {
        return g == 'L' ? w.lhb->GridLeft : g == 'T' ? w.lhb->GridTop : w.lhb->GridBottom;
    };
    const auto check = [&]() {
        TGridView *g = grid(stockGrid);
        const QString code = g->CurrentText(mode == 5 ? QStringLiteral("股票代码") : QStringLiteral("代码"));
        QVERIFY(!code.isEmpty());
        const int cId = Stock.CodeIndex(code);
        QCOMPARE(w.Chart()->Title(), Stock.CodeText(cId) + u' ' + Stock.NameText(cId));
        const int yId = seatGrid == '-' ? -1 : Stock.YybIndex(grid(seatGrid)->CurrentText(QStringLiteral("席位名称")));
        QCOMPARE(w.Panel()->Focus().yId, yId);
        // One mark for each day the seat traded the stock within the chart's dates.
        QSet<qint32> days;
        for (const TLhbRecord &r : fx.Records)
            if (r.cId == cId && r.yId == yId && r.Date >= w.Chart()->Chart().FirstDate)
                days.insert(r.Date);
        QCOMPARE(int(w.Chart()->Geometry().Trades.size()), int(days.size()));
    };
    if (stockGrid == 'B') {
        // A click on the selling list's row, which is its current row already.
        TGridView *b = grid('B');
        QCOMPARE(b->Grid.RowCount(), 2);
        QTest::mouseClick(b->viewport(), Qt::LeftButton, Qt::NoModifier, b->visualRect(b->model()->index(0, 1)).center());
    }
    check();
    // Another row of the list the chart follows (the seat's list when the seat comes from the left).
    TGridView *g = grid(seatGrid == 'L' ? 'L' : stockGrid);
    if (g->Grid.RowCount() < 3)
        return;
    const QString before = w.Chart()->Title() + QString::number(w.Panel()->Focus().yId);
    for (int r = 1; r < g->Grid.RowCount(); ++r) {
        g->SetRow(r);
        if (w.Chart()->Title() + QString::number(w.Panel()->Focus().yId) != before)
            break;
    }
    QVERIFY(w.Chart()->Title() + QString::number(w.Panel()->Focus().yId) != before);
    check();
}

void TestCharts::candlesAndMarkers()
{
    TFixture fx;
    WriteData(fx);
    TWindow w;
    w.lhb->ButtonChart->click();
    // 600000 over the week to 03-15: six bars in the period (03-08 to 03-15), twenty before and after.
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("代码"), QStringLiteral("600000")));
    const TStockChartView::TGeometry &g = w.Chart()->Geometry();
    QCOMPARE(int(g.Candles.size()), 46);
    QCOMPARE(w.Chart()->Chart().Bars[size_t(w.Chart()->Chart().PeriodFirst)].Date, Ymd(2024, 3, 8));
    // Listed on 02-21 (net buy, in the margin), 03-14 (net sell) and 03-15 (net buy); not 2023-06-01.
    QStringList listings;
    for (const auto &m : g.Listings)
        listings << FormatYmd(w.Chart()->Chart().Bars[size_t(m.Bar)].Date) + (m.Color == QColor(221, 0, 0) ? "+" : "-");
    QCOMPARE(listings, QStringList({"2024-02-21+", "2024-03-14-", "2024-03-15+"}));
    // Below every body, a net sell pointing down, a net buy up; the tooltip gives the net amount.
    const auto &sell = g.Listings[1];
    for (const auto &m : g.Listings) {
        QCOMPARE(m.PointsDown, &m == &sell);
        QVERIFY(g.Price.contains(m.At));
        for (const auto &c : g.Candles)
            QVERIFY(m.At.y() - m.Size > c.Body.bottom());
    }
    QVERIFY2(w.Chart()->TipAt(sell.At).contains(QStringLiteral("净卖出 0.02万")), qPrintable(w.Chart()->TipAt(sell.At)));
    QVERIFY(w.Chart()->TipAt(g.Listings[0].At).contains(QStringLiteral("净买入 8.01万")));
    // Up bodies red, down bodies cyan, and every candle's body within the price pane.
    for (const auto &c : g.Candles) {
        const TDayBar &b = w.Chart()->Chart().Bars[size_t(c.Bar)];
        QCOMPARE(c.Up, b.Close >= b.Open);
        QVERIFY(g.Price.contains(c.Body));
        QVERIFY(g.Volume.contains(c.Volume.center()));
    }
    QVERIFY(g.Trades.empty()); // the daily list selects no seat
    QVERIFY(w.Chart()->TipAt(g.Candles[10].Body.center()).startsWith(FormatYmd(w.Chart()->Chart().Bars[10].Date)));

    // Another row, another stock: 000001 has only ten bars, four of them before the period.
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("代码"), QStringLiteral("000001")));
    QCOMPARE(w.Chart()->Title(), QStringLiteral("000001 平安银行"));
    QCOMPARE(int(w.Chart()->Geometry().Candles.size()), 10);
    QCOMPARE(int(w.Chart()->Geometry().Listings.size()), 2);
    QCOMPARE(w.Chart()->Geometry().Listings[0].Color, QColor(221, 0, 0)); // 03-13: 500 bought, 200 sold
    QCOMPARE(w.Chart()->Geometry().Listings[1].Color, QColor(0, 221, 221)); // 03-15: 300 sold
}

void TestCharts::seatTrades()
{
    TFixture fx;
    WriteData(fx);
    TWindow w;
    w.lhb->ButtonChart->click();
    w.Mode(2);
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("席位名称"), QStringLiteral("甲证券营业部")));
    QVERIFY(w.Select(w.lhb->GridTop, QStringLiteral("代码"), QStringLiteral("600000")));
    const TStockChartView::TGeometry &g = w.Chart()->Geometry();
    // The seat's two trades in the stock, oldest first: a big buy in the margin, a small net sell in the
    // period.
    QCOMPARE(int(g.Trades.size()), 2);
    QCOMPARE(g.Trades[0].Color, QColor(221, 0, 0));
    QCOMPARE(g.Trades[1].Color, QColor(0, 221, 221));
    QVERIFY(g.Trades[0].Size > g.Trades[1].Size);
    QVERIFY(w.Chart()->TipAt(g.Trades[1].At).contains(QStringLiteral("甲证券营业部")));
    QVERIFY(w.Chart()->TipAt(g.Trades[1].At).contains(QStringLiteral("净卖出 0.02万")));
    // On the close of its day.
    const TDayBar &bar = w.Chart()->Chart().Bars[size_t(g.Trades[1].Bar)];
    QCOMPARE(bar.Date, Ymd(2024, 3, 14));
    QVERIFY(qAbs(g.Trades[1].At.y() - g.PriceScale.Y(bar.Close / 1000.0)) < 0.01);
    // The top grid's other stock: the seat's one trade there, a buy.
    QVERIFY(w.Select(w.lhb->GridTop, QStringLiteral("代码"), QStringLiteral("000001")));
    QCOMPARE(int(w.Chart()->Geometry().Trades.size()), 1);
    QCOMPARE(w.Chart()->Geometry().Trades[0].Color, QColor(221, 0, 0));
    // Another seat in the same stock: its own trades, two sells.
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("席位名称"), QStringLiteral("乙证券营业部")));
    QCOMPARE(w.lhb->GridTop->CurrentText(QStringLiteral("代码")), QStringLiteral("000001"));
    QCOMPARE(int(w.Chart()->Geometry().Trades.size()), 2);
    for (const auto &m : w.Chart()->Geometry().Trades)
        QCOMPARE(m.Color, QColor(0, 221, 221));
}

void TestCharts::studyShowsTheCoreFigures()
{
    TFixture fx;
    const TData d = WriteData(fx);
    TWindow w(QDate(2024, 3, 19));
    w.OpenStudy();
    QCOMPARE(w.Panel()->Pages->currentWidget(), w.Study());
    QCOMPARE(w.Study()->Seat(), -1); // the daily list selects no seat
    w.Mode(2);
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("席位名称"), QStringLiteral("丙证券营业部")));
    QCOMPARE(w.Study()->Seat(), d.bing);

    const TSeatStudy core = SeatStudy(Stock, TViewParams{QDate(2024, 3, 19), 30}, d.bing);
    TStringGrid buys, sells;
    StudyGrid(core.Buys, buys);
    StudyGrid(core.Sells, sells);
    QCOMPARE(Rows(w.Study()->GridBuys->Grid), Rows(buys));
    QCOMPARE(Rows(w.Study()->GridSells->Grid), Rows(sells));
    QCOMPARE(w.Study()->GridBuys->Grid.Cell(1, 5), QStringLiteral("12")); // horizon 10
    QCOMPARE(w.Study()->GridBuys->Grid.Cell(1, 6), QStringLiteral("5"));  // horizon 20
    // Horizons on fewer than ten trades are greyed out: here 20 bars after the buys, every sell horizon.
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(w.Study()->GridBuys->Muted(r), r == 6);
        QVERIFY(w.Study()->GridSells->Muted(r));
    }
    // The path: the core's means and percentiles, bar 0 at no return, bars up to the last with trades.
    const TPathChartView *path = w.Study()->PathChart;
    for (int k = 0; k < StudyPathBars; ++k) {
        QCOMPARE(path->Path()[size_t(k)].Mean, core.Buys.Path[size_t(k)].Mean);
        QCOMPARE(path->Path()[size_t(k)].P25, core.Buys.Path[size_t(k)].P25);
    }
    QCOMPARE(int(path->Geometry().Mean.size()), 21);
    QCOMPARE(int(path->Geometry().Band.size()), 42);
    QVERIFY(path->TipAt(path->Geometry().Mean[20]).contains(QStringLiteral("样本 5 笔")));
    // The panel says how the returns are made.
    QVERIFY(w.Study()->toolTip().contains(QStringLiteral("收盘价")));
    QVERIFY(w.Study()->toolTip().contains(QStringLiteral("交易成本")));
    QCOMPARE(w.Study()->GridBuys->viewport()->toolTip(), w.Study()->toolTip());

    // The chart page is not computed while the study shows; it catches up when it is shown.
    QVERIFY(w.Chart()->Geometry().Trades.empty()); // still the daily list's stock
    w.Panel()->ButtonStock->click();
    QCOMPARE(w.Chart()->Title(), QStringLiteral("300001 特锐德"));
    // Thirteen records on twelve days: 03-12 has a buy and a sell, one mark for the day's net buy.
    QCOMPARE(int(w.Chart()->Geometry().Trades.size()), 12);
    for (const auto &m : w.Chart()->Geometry().Trades)
        QCOMPARE(m.Color, QColor(221, 0, 0));
    const auto &both = w.Chart()->Geometry().Trades[6];
    QCOMPARE(w.Chart()->Chart().Bars[size_t(both.Bar)].Date, Ymd(2024, 3, 12));
    QVERIFY2(w.Chart()->TipAt(both.At).contains(QStringLiteral("2 条记录")), qPrintable(w.Chart()->TipAt(both.At)));
}

void TestCharts::settingsChangeOnlyTheSuccesses()
{
    TFixture fx;
    const TData d = WriteData(fx);
    TWindow w(QDate(2024, 3, 19));
    w.OpenStudy();
    w.Mode(2);
    w.lhb->ComboChoice->setCurrentIndex(1); // strong seats: the window's own 5-bar, 5 % test
    w.lhb->ButtonOk->click();
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("席位名称"), QStringLiteral("丙证券营业部")));
    TSeatStudyPanel *s = w.Study();
    QCOMPARE(s->EditBars->value(), 5);
    QCOMPARE(s->EditPercent->value(), 5.0);
    const QStringList left = Rows(w.lhb->GridLeft->Grid);
    const QStringList buys = Rows(s->GridBuys->Grid);
    const TViewParams params{QDate(2024, 3, 19), 30};
    const auto expected = [&](int bars, double percent) {
        const TSeatStudy core = SeatStudy(Stock, params, d.bing, {bars, percent});
        return QStringLiteral("%1/%2").arg(core.Buys.Successes).arg(core.Buys.SuccessSample);
    };
    QVERIFY2(s->LabelSuccess->text().contains(expected(5, 5.0)), qPrintable(s->LabelSuccess->text()));

    s->EditBars->setValue(2);
    s->EditPercent->setValue(0.5);
    QCOMPARE(s->Study().Buys.Successes, SeatStudy(Stock, params, d.bing, {2, 0.5}).Buys.Successes);
    QVERIFY2(s->LabelSuccess->text().contains(expected(2, 0.5)), qPrintable(s->LabelSuccess->text()));
    QVERIFY(expected(2, 0.5) != expected(5, 5.0));
    // The tables and the window's views stay as they were; the settings are kept for the next time.
    QCOMPARE(Rows(s->GridBuys->Grid), buys);
    w.lhb->ButtonOk->click();
    QVERIFY(w.Select(w.lhb->GridLeft, QStringLiteral("席位名称"), QStringLiteral("丙证券营业部")));
    QCOMPARE(Rows(w.lhb->GridLeft->Grid), left);
    QCOMPARE(StoredStudyOptions(Json).SuccessBars, 2);
    QCOMPARE(StoredStudyOptions(Json).SuccessPercent, 0.5);
    TWindow again(QDate(2024, 3, 19));
    QCOMPARE(again.Study()->EditBars->value(), 2);
    QCOMPARE(again.Study()->EditPercent->value(), 0.5);
}

void TestCharts::screenshotsOnTheDemoSet()
{
    TFixture fx;
    TDemoOptions opt;
    opt.OutDir = fx.Dir();
    opt.End = Day;
    TDemoSummary summary;
    QString error;
    QVERIFY2(WriteDemo(opt, summary, error), qPrintable(error));
    TWindow w;
    QVERIFY(w.exposed);
    w.lhb->EditDay->setValue(30);
    w.lhb->ButtonChart->click();
    w.Mode(1);
    QVERIFY(w.Chart()->Geometry().Candles.size() > 40);
    QVERIFY(!w.Chart()->Geometry().Listings.empty());
    QTest::qWait(50);
    QVERIFY(w.main.grab().save(Screenshots() + QStringLiteral("/lhb-chart-daily.png")));

    // The most listed seat and its stock with the most listings: its trades on the chart.
    w.Mode(2);
    w.lhb->GridLeft->SetRow(1);
    w.lhb->GridTop->SetRow(1);
    QVERIFY(!w.Chart()->Geometry().Trades.empty());
    QTest::qWait(50);
    QVERIFY(w.main.grab().save(Screenshots() + QStringLiteral("/lhb-chart-seat.png")));
    QVERIFY(w.Panel()->grab().toImage().convertToFormat(QImage::Format_RGB888).save(Screenshots() + QStringLiteral("/chart-stock.png")));

    w.lhb->EditDay->setValue(365);
    w.lhb->ButtonOk->click();
    w.lhb->GridLeft->SetRow(1);
    w.Panel()->ButtonStudy->click();
    QVERIFY(w.Study()->Study().Buys.Horizons[0].Sample >= StudyFewTrades);
    QTest::qWait(50);
    QVERIFY(w.main.grab().save(Screenshots() + QStringLiteral("/lhb-chart-study.png")));
    // Over thirty days a seat's later buys have no twenty bars after them yet: a seat whose longest
    // horizon rests on fewer than ten trades, greyed out.
    w.lhb->EditDay->setValue(30);
    w.lhb->ButtonOk->click();
    const auto mixed = [&]() {
        const auto &h = w.Study()->Study().Buys.Horizons;
        return h.front().Sample >= StudyFewTrades && h.back().Sample < StudyFewTrades;
    };
    for (int r = 2; r < w.lhb->GridLeft->Grid.RowCount() && !mixed(); ++r)
        w.lhb->GridLeft->SetRow(r);
    QVERIFY(mixed());
    QVERIFY(w.Study()->GridBuys->Muted(6));
    QTest::qWait(50);
    QVERIFY(w.Panel()->grab().toImage().convertToFormat(QImage::Format_RGB888).save(Screenshots() + QStringLiteral("/chart-study.png")));
}

void TestCharts::niceTicks_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("most");
    QTest::addColumn<QList<double>>("ticks");
    QTest::newRow("steps of 2") << 0.0 << 10.0 << 5 << QList<double>{0, 2, 4, 6, 8, 10};
    QTest::newRow("steps of 2.5 between 2 and 5") << 71.8 << 86.4 << 7 << QList<double>{72.5, 75, 77.5, 80, 82.5, 85};
    QTest::newRow("across zero, zero exact") << -0.3 << 0.45 << 4 << QList<double>{-0.2, 0, 0.2, 0.4};
    QTest::newRow("one tick when the range is small") << 9.6 << 10.4 << 1 << QList<double>{10};
    QTest::newRow("an empty range") << 3.0 << 3.0 << 5 << QList<double>{};
    QTest::newRow("reversed") << 5.0 << 1.0 << 5 << QList<double>{};
    QTest::newRow("not a number") << qQNaN() << 1.0 << 5 << QList<double>{};
    QTest::newRow("no ticks asked") << 0.0 << 1.0 << 0 << QList<double>{};
}

void TestCharts::niceTicks()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, most);
    QFETCH(QList<double>, ticks);
    const std::vector<double> got = NiceTicks(lo, hi, most);
    QCOMPARE(int(got.size()), int(ticks.size()));
    for (size_t i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got[i] - ticks[int(i)]) < 1e-9, qPrintable(QString::number(got[i])));
}

MV_GUI_TEST_MAIN(TestCharts)
#include "tst_charts.moc"
