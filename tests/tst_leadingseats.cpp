// Leading seats: the ranking of seats by listings and by the follow-up of their net buys and sells,
// the stocks of one seat, one seat's records in one stock, and the day count the details use.
#include "Fixture.h"

#include "Report.h"
#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "data/RecordGroups.h"
#include "views/ActiveStocks.h"
#include "views/DailyList.h"
#include "views/DetailDays.h"
#include "views/LeadingSeats.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Joins every column of one grid row with '|', so a row reads as one string such as "
// |乙营业部|3|10.50|51.00|2024-03-14". In ranking rows the first cell holds a blank, hence the leading
// " |" in the expected strings.
QString RowCells(const TStringGrid &grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells << grid.Cell(c, row);
    return cells.join(u'|');
}

// The data rows as the grid shows them: up to its row count, the placeholder row of an empty grid left out.
QStringList Rows(const TStringGrid &grid)
{
    QStringList rows;
    // Row 0 is the header, so data rows start at 1.
    for (int r = 1; r < grid.RowCount(); ++r)
        rows << RowCells(grid, r);
    // A single row whose cells are all empty is the placeholder under the header of an empty grid.
    // Removing the separators leaves nothing, and the row is dropped so that an empty view counts
    // as zero rows. Two or more rows are always kept, even if they are blank.
    if (rows.size() == 1 && QString(rows.first()).remove(u'|').isEmpty())
        rows.clear();
    return rows;
}

// Every view in these tests writes into a grid reset this way. Tests that expect a view to write
// nothing check for exactly this state: one column and an empty cell (0, 0).
TStringGrid FreshGrid()
{
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    return grid;
}

} // namespace

class TestLeadingSeats : public QObject
{
    Q_OBJECT

private:
    // Every window in this file is counted back from this date, unless a test passes another one.
    const QDate end{2024, 3, 15}; // a Friday

private slots:
    void drillDownsSameThroughRecordGroups();
    void windowBounds_data();
    void windowBounds();
    void activeSeats();
    void equalAmounts();
    void followUp_data();
    void followUp();
    void successRates();
    void nothingQualifies();
    void stocksOfOneSeat();
    void recordsOfOneSeat_data();
    void recordsOfOneSeat();
    void recordsNewestFirst();
    void recordsOutsideTheTablesAreSkipped();
    void detailDays_data();
    void detailDays();
    void reportArguments_data();
    void reportArguments();
};

// The rows put records on both edges of the window. With N = 80 from 2024-03-15, the day
// 2023-12-27 is 15 + 29 (leap February) + 31 + 4 = 79 days back, so it still counts.
void TestLeadingSeats::windowBounds_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("recordDate");
    QTest::addColumn<bool>("counted");
    QTest::newRow("end date itself") << 7 << Ymd(2024, 3, 15) << true;
    QTest::newRow("exactly N days before") << 7 << Ymd(2024, 3, 8) << true;
    QTest::newRow("N + 1 days before") << 7 << Ymd(2024, 3, 7) << false;
    QTest::newRow("the day after the end date") << 7 << Ymd(2024, 3, 16) << false;
    QTest::newRow("N = 0, end date") << 0 << Ymd(2024, 3, 15) << true;
    QTest::newRow("N = 0, day before") << 0 << Ymd(2024, 3, 14) << false;
    QTest::newRow("N = 0, day after") << 0 << Ymd(2024, 3, 16) << false;
    QTest::newRow("across a year end") << 80 << Ymd(2023, 12, 27) << true;
}

// The ranking (every flavour) and both drill-downs share the window 0 <= days back <= N.
void TestLeadingSeats::windowBounds()
{
    QFETCH(int, days);
    QFETCH(int, recordDate);
    QFETCH(bool, counted);
    // One stock with one net buyer (200 against 100) and one net seller (100 against 200), both on
    // the same day.
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int buyer = fx.AddSeat(QStringLiteral("甲营业部"));
    const int seller = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddRecord(s, buyer, 200.0, 100.0, recordDate);
    fx.AddRecord(s, seller, 100.0, 200.0, recordDate);
    fx.Load(); // no bar file: both follow-ups succeed
    const TViewParams params{end, days};
    for (int flavour : {0, 1, 2}) {
        TStringGrid grid = FreshGrid();
        ShowGrid2(Stock, params, flavour, grid);
        // Flavour 0 ranks by listings, so both seats appear. Flavours 1 and 2 keep only the net
        // buyer or only the net seller, so each shows one row when the date is in the window and
        // none when it is not.
        QCOMPARE(Rows(grid).size(), counted ? (flavour == 0 ? 2 : 1) : 0);
    }
    TStringGrid top = FreshGrid(), bottom = FreshGrid();
    // The stocks of the buyer seat, and then the buyer's records in stock s, are checked with the
    // same day count as the ranking.
    ShowGrid21(Stock, params, buyer, days, top);
    QCOMPARE(Rows(top).size(), counted ? 1 : 0);
    ShowGrid211(Stock, params, s, buyer, days, bottom);
    QCOMPARE(Rows(bottom).size(), counted ? 1 : 0);
}

void TestLeadingSeats::activeSeats()
{
    TFixture fx;
    const int a = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int b = fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    // The name is padded with blanks; the expected row shows it trimmed.
    const int y0 = fx.AddSeat(QStringLiteral("  甲营业部  "));
    const int y1 = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddSeat(QStringLiteral("丙营业部")); // never listed
    fx.AddRecord(a, y0, 100.25, 0.0, Ymd(2024, 3, 11));
    fx.AddRecord(b, y1, 10.0, 20.0, Ymd(2024, 3, 12));
    fx.AddRecord(a, y1, 0.5, 1.0, Ymd(2024, 3, 14));
    fx.AddRecord(b, y1, 0.0, 30.0, Ymd(2024, 3, 13));
    // 2024-03-01 is 14 days before the end date, which is beyond the 7-day window.
    fx.AddRecord(b, y0, 999.0, 0.0, Ymd(2024, 3, 1)); // outside the window
    fx.Load();
    TStringGrid grid = FreshGrid();
    ShowGrid2(Stock, TViewParams{end, 7}, 0, grid);
    QCOMPARE(grid.RowText(0), QStringLiteral("序号,席位名称,上榜次数,买入额,卖出额,最后上榜日期"));
    // Seat 乙 has three listings in the window: buys 10 + 0.5 + 0 = 10.50, sells 20 + 1 + 30 =
    // 51.00, last on 03-14. Seat 甲 keeps only 100.25 from 03-11. The seat with more listings comes
    // first, and the never-listed seat gets no row.
    QCOMPARE(Rows(grid), QStringList({" |乙营业部|3|10.50|51.00|2024-03-14", " |甲营业部|1|100.25|0.00|2024-03-11"}));
}

// A record with equal amounts is a listing but neither a net buy nor a net sell; the stocks of a seat
// count it as a sell.
void TestLeadingSeats::equalAmounts()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, y, 500.0, 500.0, Ymd(2024, 3, 14));
    fx.AddRecord(s, y, 0.0, 0.0, Ymd(2024, 3, 15));
    fx.Load();
    const TViewParams params{end, 7};
    TStringGrid grid = FreshGrid();
    ShowGrid2(Stock, params, 0, grid);
    // Both records count as listings: sums 500 + 0 on each side, last date 03-15.
    QCOMPARE(Rows(grid), QStringList({" |甲营业部|2|500.00|500.00|2024-03-15"}));
    for (int flavour : {1, 2}) {
        grid = FreshGrid();
        ShowGrid2(Stock, params, flavour, grid);
        QVERIFY2(Rows(grid).isEmpty(), qPrintable(QString::number(flavour)));
    }
    TStringGrid top = FreshGrid();
    ShowGrid21(Stock, params, y, 7, top);
    // For the seat's stocks the same two records give 2 listings, 0 buys and 2 sells.
    QCOMPARE(Rows(top), QStringList({" |浦发银行|600000|2|0|2|2024-03-15"}));
}

void TestLeadingSeats::followUp_data()
{
    // Bars are laid on weekdays from Friday 2024-03-01, so the six closes fall on 03-01, 03-04,
    // 03-05, 03-06, 03-07 and 03-08.
    QTest::addColumn<QList<int>>("closes"); // bars on weekdays from Friday 2024-03-01; empty: no bar file
    QTest::addColumn<int>("recordDate");
    QTest::addColumn<bool>("buySuccess");
    QTest::addColumn<bool>("sellSuccess");
    const int first = Ymd(2024, 3, 1);
    // From 03-01 the fifth bar after it is 03-08. Its close, 21000, is exactly 1.05 × 20000, so a
    // rise of exactly 5 % already counts as a success; 20999 does not.
    QTest::newRow("rise of exactly 5 %") << QList<int>{20000, 1, 1, 1, 1, 21000} << first << true << false;
    QTest::newRow("rise just short of 5 %") << QList<int>{20000, 1, 1, 1, 1, 20999} << first << false << false;
    QTest::newRow("fall of exactly 5 %") << QList<int>{20000, 1, 1, 1, 1, 19000} << first << false << true;
    QTest::newRow("fall just short of 5 %") << QList<int>{20000, 1, 1, 1, 1, 19001} << first << false << false;
    // The 21000 sits on the fourth bar after the record's day, and the fifth is back at 20000, so
    // neither side succeeds.
    QTest::newRow("five bars later, not five days") << QList<int>{20000, 1, 1, 1, 21000, 20000} << first << false << false;
    QTest::newRow("no bar file") << QList<int>{} << first << true << true;
    // Only two bars follow, so the last one (21000) is the one compared.
    QTest::newRow("fewer than five bars follow: the last bar") << QList<int>{20000, 1, 21000} << first << true << false;
    QTest::newRow("on the last bar: compared with itself") << QList<int>{10000, 20000} << Ymd(2024, 3, 4) << false << false;
    // 2024-03-02 is a Saturday with no bar. The Friday bar (20000) stands for it, and five bars
    // later the close is 21000.
    QTest::newRow("a day without a bar: the bar before") << QList<int>{20000, 1, 1, 1, 1, 21000, 1} << Ymd(2024, 3, 2) << true << false;
    // 2024-02-28 precedes every bar, so the first bar (20000) is used, and five bars later 19000
    // is a fall of exactly 5 %.
    QTest::newRow("before the first bar: the first bar") << QList<int>{20000, 1, 1, 1, 1, 19000} << Ymd(2024, 2, 28) << false << true;
}

// The close five bars after the record's day against 1.05 / 0.95 times the close of the day.
void TestLeadingSeats::followUp()
{
    QFETCH(QList<int>, closes);
    QFETCH(int, recordDate);
    QFETCH(bool, buySuccess);
    QFETCH(bool, sellSuccess);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int buyer = fx.AddSeat(QStringLiteral("买方营业部"));
    const int seller = fx.AddSeat(QStringLiteral("卖方营业部"));
    fx.AddRecord(s, buyer, 300.0, 100.0, recordDate);
    fx.AddRecord(s, seller, 100.0, 300.0, recordDate);
    if (!closes.isEmpty())
        fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 3, 1), std::vector<qint32>(closes.begin(), closes.end())));
    fx.Load();
    // An end of 03-29 with 60 days takes in every record date used above, from 02-28 to 03-04.
    const TViewParams params{QDate(2024, 3, 29), 60};
    TStringGrid grid = FreshGrid();
    ShowGrid2(Stock, params, 1, grid);
    // One listing each, so the successes are 1 or 0 and the rate is 100.00 or 0.00. The last date
    // is the record's own.
    QCOMPARE(Rows(grid), QStringList({QStringLiteral(" |买方营业部|1|%1|%2|%3")
                                          .arg(buySuccess ? "1" : "0", buySuccess ? "100.00" : "0.00", FormatYmd(recordDate))}));
    grid = FreshGrid();
    ShowGrid2(Stock, params, 2, grid);
    QCOMPARE(Rows(grid), QStringList({QStringLiteral(" |卖方营业部|1|%1|%2|%3")
                                          .arg(sellSuccess ? "1" : "0", sellSuccess ? "100.00" : "0.00", FormatYmd(recordDate))}));
}

// Counts, successes, the rate and the last date are per flavour: net buys only in flavour 1, net sells
// only in flavour 2; the rows are ranked by the rate.
void TestLeadingSeats::successRates()
{
    TFixture fx;
    const int up = fx.AddStock(QStringLiteral("600001"), QStringLiteral("上涨股")); // no bars: every follow-up succeeds
    const int flat = fx.AddStock(QStringLiteral("600002"), QStringLiteral("横盘股"));
    // Forty equal closes from 2024-02-01 never move 5 % either way, so every follow-up on this
    // stock fails.
    fx.WriteBars(QStringLiteral("600002"), BarsFrom(QDate(2024, 2, 1), std::vector<qint32>(40, 10000)));
    const int a = fx.AddSeat(QStringLiteral("甲营业部"));
    const int b = fx.AddSeat(QStringLiteral("乙营业部"));
    const int c = fx.AddSeat(QStringLiteral("丙营业部"));
    const int d = fx.AddSeat(QStringLiteral("丁营业部"));
    fx.AddRecord(up, a, 10.0, 0.0, Ymd(2024, 3, 11));
    fx.AddRecord(flat, a, 10.0, 0.0, Ymd(2024, 3, 13));
    // Buy 10 against sell 5 is still a net buy. Seat 甲 thus has three net buys: two on the stock
    // without bars that succeed and one flat that fails.
    fx.AddRecord(up, a, 10.0, 5.0, Ymd(2024, 3, 12));
    fx.AddRecord(flat, a, 0.0, 10.0, Ymd(2024, 3, 15)); // a net sell: not in flavour 1, nor its last date
    // 2024-03-08 is exactly 7 days back, so this record is still in the window.
    fx.AddRecord(up, b, 10.0, 0.0, Ymd(2024, 3, 8));
    fx.AddRecord(flat, c, 10.0, 0.0, Ymd(2024, 3, 9));
    fx.AddRecord(flat, c, 10.0, 0.0, Ymd(2024, 3, 10));
    fx.AddRecord(up, d, 0.0, 10.0, Ymd(2024, 3, 14));
    fx.Load();
    const TViewParams params{end, 7};
    TStringGrid grid = FreshGrid();
    ShowGrid2(Stock, params, 1, grid);
    QCOMPARE(grid.RowText(0), QStringLiteral("序号,席位名称,买入次数,买入成功次数,买入成功率,最后上榜日期"));
    // The rows are ranked by the rate: 乙 1/1 = 100.00, then 甲 2/3 = 66.67 with its last net buy on
    // 03-13, then 丙 0/2 = 0.00. Seat 丁 has no net buy and gets no row.
    QCOMPARE(Rows(grid), QStringList({" |乙营业部|1|1|100.00|2024-03-08", " |甲营业部|3|2|66.67|2024-03-13",
                                      " |丙营业部|2|0|0.00|2024-03-10"}));
    grid = FreshGrid();
    ShowGrid2(Stock, params, 2, grid);
    QCOMPARE(grid.RowText(0), QStringLiteral("序号,席位名称,卖出次数,卖出成功次数,卖出成功率,最后上榜日期"));
    // Only 丁 and 甲 have net sells. 丁 sold a stock without bars, so 1/1. 甲 sold the flat one, so
    // 0/1, and its last date is 03-15, the sell.
    QCOMPARE(Rows(grid), QStringList({" |丁营业部|1|1|100.00|2024-03-14", " |甲营业部|1|0|0.00|2024-03-15"}));
}

// With no qualifying seat the header is written and the rows of the last computation stay; a flavour
// outside 0 to 2 writes nothing.
void TestLeadingSeats::nothingQualifies()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    // The only record is a net buy, so flavour 2 finds no seat.
    fx.AddRecord(s, y, 10.0, 0.0, Ymd(2024, 3, 15));
    fx.Load();
    TStringGrid grid = FreshGrid();
    ShowGrid2(Stock, TViewParams{end, 7}, 2, grid); // a tool change, then nothing
    // The header of flavour 2 has six columns. Under it is a single empty row, which shows that
    // the fresh grid was resized even though no seat qualifies.
    QCOMPARE(grid.ColCount(), 6);
    QCOMPARE(grid.Cell(2, 0), QStringLiteral("卖出次数"));
    QCOMPARE(grid.RowCount(), 2);
    QVERIFY(grid.Cell(1, 1).isEmpty());

    // Flavour 0 first fills the grid with the one seat's row.
    ShowGrid2(Stock, TViewParams{end, 7}, 0, grid);
    const QStringList before = Rows(grid);
    QCOMPARE(before.size(), 1);
    ShowGrid2(Stock, TViewParams{end, 7}, 2, grid); // recomputed without clearing
    QCOMPARE(grid.Cell(2, 0), QStringLiteral("卖出次数"));
    // The header switched to the sell captions, but the data row left by flavour 0 is still there.
    QCOMPARE(Rows(grid), before);

    // Flavours -1 and 3 leave the fresh grid as it was, with one column and an empty header.
    for (int flavour : {-1, 3}) {
        TStringGrid untouched = FreshGrid();
        ShowGrid2(Stock, TViewParams{end, 7}, flavour, untouched);
        QCOMPARE(untouched.ColCount(), 1);
        QVERIFY(untouched.Cell(0, 0).isEmpty());
    }
}

void TestLeadingSeats::stocksOfOneSeat()
{
    TFixture fx;
    const int a = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int b = fx.AddStock(QStringLiteral("000001"), QStringLiteral(" 平安 "));
    const int c = fx.AddStock(QStringLiteral("300001"), QStringLiteral("特锐德"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    const int other = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddRecord(a, y, 10.0, 0.0, Ymd(2024, 3, 11));
    fx.AddRecord(b, y, 10.0, 0.0, Ymd(2024, 3, 12));
    fx.AddRecord(b, y, 0.0, 10.0, Ymd(2024, 3, 14));
    // Equal amounts fall to the sells in this view.
    fx.AddRecord(b, y, 5.0, 5.0, Ymd(2024, 3, 13)); // equal: a sell
    fx.AddRecord(c, other, 10.0, 0.0, Ymd(2024, 3, 14));
    fx.AddRecord(c, y, 10.0, 0.0, Ymd(2024, 2, 1)); // outside the window
    fx.Load();
    TStringGrid top = FreshGrid();
    // The parameters carry 99 days, which would take in the 02-01 record. The separate day count
    // of 7 leaves it out.
    ShowGrid21(Stock, TViewParams{end, 99}, y, 7, top); // the window is cDay, not the edit's days
    QCOMPARE(top.RowText(0), QStringLiteral("序号,名称,代码,上榜次数,买入次数,卖出次数,最后上榜日期"));
    // Stock 000001 has three listings: one buy (03-12) and two sells (03-13, equal, and 03-14),
    // last 03-14. Its padded name shows trimmed and it ranks above 600000 with one listing. Stock
    // 300001 is listed in the window only by the other seat.
    QCOMPARE(Rows(top), QStringList({" |平安|000001|3|1|2|2024-03-14", " |浦发银行|600000|1|1|0|2024-03-11"}));

    // The table holds two seats, ids 0 and 1, so -1 and 2 are outside it and write nothing.
    for (int bad : {-1, 2}) {
        TStringGrid untouched = FreshGrid();
        ShowGrid21(Stock, TViewParams{end, 7}, bad, 7, untouched);
        QVERIFY(untouched.Cell(0, 0).isEmpty());
    }
}

void TestLeadingSeats::recordsOfOneSeat_data()
{
    QTest::addColumn<bool>("barFile");
    QTest::addColumn<int>("amount"); // the bar's turnover in thousands of yuan
    QTest::addColumn<double>("buy");
    QTest::addColumn<double>("sell");
    QTest::addColumn<QString>("expected");
    // Without a bar, or with zero turnover, both the turnover and the share print as "0".
    QTest::newRow("no bar file") << false << 0 << 100.0 << 0.0 << "2024-03-13|0|100.00|0.00|0|买入";
    QTest::newRow("zero turnover") << true << 0 << 100.0 << 0.0 << "2024-03-13|0|100.00|0.00|0|买入";
    // 3 000 000 thousand yuan is 3 000 000 000 yuan, shown in units of 10 000 yuan as 300000. The
    // seat's 6 000 000 + 3 000 000 yuan is 0.30 % of it.
    QTest::newRow("3 000 000 thousand yuan")
        << true << 3000000 << 6000000.0 << 3000000.0 << "2024-03-13|300000|6000000.00|3000000.00|0.30|买入";
    // 12 345 thousand yuan is 1234.5 units of 10 000 yuan, shown as 1234. The share, 1 234 500 /
    // 12 345 000 = 10.00 %, is taken from the full turnover.
    QTest::newRow("part of 10 000 yuan dropped")
        << true << 12345 << 0.0 << 1234500.0 << "2024-03-13|1234|0.00|1234500.00|10.00|卖出";
    // 9 thousand yuan shows as 0 units, yet 90 of 9000 yuan still gives a share of 1.00 %.
    QTest::newRow("less than 10 000 yuan") << true << 9 << 90.0 << 0.0 << "2024-03-13|0|90.00|0.00|1.00|买入";
    // (50 + 50) / 1 000 000 yuan is 0.01 %. Equal amounts point the direction to the sell.
    QTest::newRow("equal amounts: a sell") << true << 1000 << 50.0 << 50.0 << "2024-03-13|100|50.00|50.00|0.01|卖出";
}

// The day's turnover is the bar of the record's date; the share is of the seat's buying and selling in it.
void TestLeadingSeats::recordsOfOneSeat()
{
    QFETCH(bool, barFile);
    QFETCH(int, amount);
    QFETCH(double, buy);
    QFETCH(double, sell);
    QFETCH(QString, expected);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, y, buy, sell, Ymd(2024, 3, 13));
    // The neighbouring bars carry other turnovers, so a row that showed them would show the wrong
    // day's bar being read.
    if (barFile)
        fx.WriteBars(QStringLiteral("600000"), {MakeBar(Ymd(2024, 3, 12), 0, 10000, 777777, 1),
                                               MakeBar(Ymd(2024, 3, 13), 0, 10000, amount, 1),
                                               MakeBar(Ymd(2024, 3, 14), 0, 10000, 888888, 1)});
    fx.Load();
    TStringGrid bottom = FreshGrid();
    ShowGrid211(Stock, TViewParams{end, 7}, s, y, 7, bottom);
    QCOMPARE(bottom.RowText(0), QStringLiteral("日期,当日成交额,买入额,卖出额,介入比例,异动方向"));
    QCOMPARE(Rows(bottom), QStringList({expected}));
}

void TestLeadingSeats::recordsNewestFirst()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int t = fx.AddStock(QStringLiteral("600001"), QStringLiteral("邯郸钢铁"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    const int other = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddRecord(s, y, 2.0, 0.0, Ymd(2024, 3, 12));
    fx.AddRecord(s, y, 1.0, 0.0, Ymd(2024, 3, 9));
    fx.AddRecord(s, other, 9.0, 0.0, Ymd(2024, 3, 13));
    fx.AddRecord(t, y, 9.0, 0.0, Ymd(2024, 3, 13));
    fx.AddRecord(s, y, 3.0, 0.0, Ymd(2024, 3, 14));
    // 03-07 is 8 days back, outside the day count of 7 even though the parameters say 99.
    fx.AddRecord(s, y, 4.0, 0.0, Ymd(2024, 3, 7)); // outside cDay = 7
    fx.Load();
    TStringGrid bottom = FreshGrid();
    ShowGrid211(Stock, TViewParams{end, 99}, s, y, 7, bottom);
    QStringList dates;
    for (const QString &row : Rows(bottom))
        dates << row.section(u'|', 0, 0) + u' ' + row.section(u'|', 2, 2);
    // Only seat y's records in stock s remain, newest first. The other seat's and the other
    // stock's records on 03-13 are not among them.
    QCOMPARE(dates, QStringList({"2024-03-14 3.00", "2024-03-12 2.00", "2024-03-09 1.00"}));

    // Each pair puts the stock or the seat outside its two-entry table; every such call leaves the
    // grid untouched.
    for (const auto &bad : {std::pair<int, int>{-1, y}, {s, -1}, {2, y}, {s, 2}}) {
        TStringGrid untouched = FreshGrid();
        ShowGrid211(Stock, TViewParams{end, 7}, bad.first, bad.second, 7, untouched);
        QVERIFY(untouched.Cell(0, 0).isEmpty());
    }
}

void TestLeadingSeats::recordsOutsideTheTablesAreSkipped()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, y, 2.0, 1.0, Ymd(2024, 3, 15));
    // The stock table has one entry, so ids 7 and -1 point past it.
    fx.AddRecord(7, y, 2.0, 1.0, Ymd(2024, 3, 15));  // no such stock
    fx.AddRecord(-1, y, 2.0, 1.0, Ymd(2024, 3, 15)); // no such stock
    // The seat table has one entry, so seats 99 and -5 point past it.
    fx.AddRecord(s, 99, 2.0, 1.0, Ymd(2024, 3, 15)); // no such seat
    fx.AddRecord(s, -5, 1.0, 2.0, Ymd(2024, 3, 15)); // no such seat
    fx.Load();
    const TViewParams params{end, 7};
    for (int flavour : {0, 1, 2}) {
        TStringGrid grid = FreshGrid();
        ShowGrid2(Stock, params, flavour, grid);
        // Only the first record stands, and it is a net buy: one row with one listing in flavours
        // 0 and 1, none in flavour 2. The skipped -5 record is a net sell, but it adds no row.
        QCOMPARE(Rows(grid).size(), flavour == 2 ? 0 : 1);
        if (flavour < 2)
            QCOMPARE(grid.Cell(2, 1), QStringLiteral("1"));
    }
    TStringGrid top = FreshGrid(), bottom = FreshGrid();
    ShowGrid21(Stock, params, y, 7, top);
    // The seat's stocks likewise count only that record: one listing, one buy.
    QCOMPARE(Rows(top), QStringList({" |浦发银行|600000|1|1|0|2024-03-15"}));
    ShowGrid211(Stock, params, s, y, 7, bottom);
    QCOMPARE(Rows(bottom).size(), 1);
}

void TestLeadingSeats::detailDays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("editDay");
    QTest::addColumn<QString>("filter"); // the stored scheme; empty: none
    QTest::addColumn<int>("expected");
    // Only the object under key "1" changes between the rows. Its keys "0" to "4" choose a fixed
    // period, and "5" a custom range from "6" to "7".
    const QString scheme = QStringLiteral(R"({"2":{"0":true,"2":true},"3":{},"1":%1})");
    // Modes 2 and 4 return the day-count edit as it is, whatever the scheme says.
    QTest::newRow("mode 2: the edit's days") << 2 << 30 << scheme.arg(R"({"0":true})") << 30;
    QTest::newRow("mode 4: the edit's days, 0") << 4 << 0 << QString() << 0;
    // Mode 6 ignores the edit's 30 and takes choice "0", a week.
    QTest::newRow("mode 6: the default scheme, a week") << 6 << 30 << scheme.arg(R"({"0":true})") << 7;
    QTest::newRow("mode 6: a month") << 6 << 7 << scheme.arg(R"({"0":false,"1":true})") << 30;
    QTest::newRow("mode 6: three months") << 6 << 7 << scheme.arg(R"({"2":true})") << 90;
    QTest::newRow("mode 6: half a year") << 6 << 7 << scheme.arg(R"({"3":true})") << 180;
    QTest::newRow("mode 6: a year") << 6 << 7 << scheme.arg(R"({"4":true})") << 365;
    // With "3", "4" and "5" all true, choice "3" (180) wins.
    QTest::newRow("mode 6: the first true choice") << 6 << 7 << scheme.arg(R"({"5":true,"3":true,"4":true})") << 180;
    // Both ends are counted: 2024-01-01 to 2024-01-31 is 30 days apart plus 1.
    QTest::newRow("mode 6: custom range, both days counted")
        << 6 << 7 << scheme.arg(R"({"5":true,"6":20240101,"7":20240131})") << 31;
    // 2024-02-01 to 2024-03-01 spans the 29 days of leap February, plus 1.
    QTest::newRow("mode 6: custom range over a leap day")
        << 6 << 7 << scheme.arg(R"({"0":false,"5":true,"6":20240201,"7":20240301})") << 30;
    QTest::newRow("mode 6: custom range of one day")
        << 6 << 7 << scheme.arg(R"({"5":true,"6":20240101,"7":20240101})") << 1;
    QTest::newRow("mode 6: custom range without dates: today to today") << 6 << 7 << scheme.arg(R"({"5":true})") << 1;
    // Reversed dates are not swapped: 30 days back plus 1 gives -29.
    QTest::newRow("mode 6: custom range reversed, taken as stored")
        << 6 << 7 << scheme.arg(R"({"5":true,"6":20240131,"7":20240101})") << -29;
    // Dates alone, without choice "5" set, give 0.
    QTest::newRow("mode 6: custom dates not set") << 6 << 7 << scheme.arg(R"({"6":20240101,"7":20240131})") << 0;
    QTest::newRow("mode 6: no choice") << 6 << 7 << scheme.arg(R"({})") << 0;
    QTest::newRow("mode 6: no scheme") << 6 << 7 << QString() << 0;
}

void TestLeadingSeats::detailDays()
{
    QFETCH(int, mode);
    QFETCH(int, editDay);
    QFETCH(QString, filter);
    QFETCH(int, expected);
    // With no scheme text the function gets a null pointer instead of an empty tree.
    const JsonValue tree = filter.isEmpty() ? JsonValue() : JsonValue::parse(filter.toStdString());
    QCOMPARE(DetailDays(mode, editDay, filter.isEmpty() ? nullptr : &tree), expected);
}

void TestLeadingSeats::reportArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // what is printed: the grid on success, the error text otherwise
    const QString top = QStringLiteral("序号\t名称\t代码\t上榜次数\t买入次数\t卖出次数\t最后上榜日期\n");
    // Argument "21" gives the stocks of the seat named next; output is tab-separated with the
    // header first.
    QTest::newRow("stocks of a seat") << QStringList{"21", "甲营业部"} << 0
                                      << top + "1\t浦发银行\t600000\t1\t1\t0\t2024-03-15\n";
    // Seat 乙's only record is 03-14, one day back, so with --days 0 the grid has only its header.
    QTest::newRow("--days is the day count") << QStringList{"--days", "0", "21", "乙营业部"} << 0 << top;
    QTest::newRow("unknown seat") << QStringList{"21", "丙营业部"} << 1 << "not found: 丙营业部\n";
    // Argument "211" takes a code and then a seat name. There is no bar file, so the turnover is
    // 0, and the share prints as "0%".
    QTest::newRow("records of a seat in a stock")
        << QStringList{"211", "600000", "甲营业部"} << 0
        << "日期\t当日成交额\t买入额\t卖出额\t介入比例\t异动方向\n2024-03-15\t0\t2.00\t1.00\t0%\t买入\n";
    QTest::newRow("unknown code") << QStringList{"211", "600009", "甲营业部"} << 1 << "not found: 600009\n";
    QTest::newRow("unknown seat of a code") << QStringList{"211", "600000", "丁"} << 1 << "not found: 丁\n";
    // "--type 1" picks the net-buy ranking. With no bars the one net buy succeeds, printed as
    // 100.00%.
    QTest::newRow("strong active seats")
        << QStringList{"--days", "0", "--type", "1", "2"} << 0
        << "序号\t席位名称\t买入次数\t买入成功次数\t买入成功率\t最后上榜日期\n"
           "1\t甲营业部\t1\t1\t100.00%\t2024-03-15\n";
}

// The report's views take their arguments by name and code and report the ones not found.
void TestLeadingSeats::reportArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    const int z = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddRecord(s, y, 2.0, 1.0, Ymd(2024, 3, 15));
    fx.AddRecord(s, z, 2.0, 1.0, Ymd(2024, 3, 14));
    fx.WriteTables();
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // --end fixes the end date ahead of each row's own arguments. On success the grid goes to the
    // out stream; on failure the message goes to the err stream.
    QCOMPARE(RunReport(QStringList{"--end", "2024-03-15"} + args, out, err), exitCode);
    QCOMPARE(exitCode == 0 ? outText : errText, output);
}

// The drill-downs read one seat's or one stock's records through the store's record groups once they
// are asked for often enough; the rows are the same as from a pass over all records, also after the
// records change under the same size.
void TestLeadingSeats::drillDownsSameThroughRecordGroups()
{
    TFixture fx;
    // The codes run 600000 to 600029, so "600003", which alone gets bars, is stock 3.
    for (int c = 0; c < 30; ++c)
        fx.AddStock(QStringLiteral("60%1").arg(c, 4, 10, QChar(u'0')), QStringLiteral("某股"));
    for (int y = 0; y < 40; ++y)
        fx.AddSeat(QStringLiteral("营业部%1").arg(y));
    // The fixed seed 11 makes the 1500 records the same on every run. Amounts are 0, 100, 200 or
    // 300, and dates fall 0 to 59 days back from the end date.
    QRandomGenerator rng(11);
    for (int i = 0; i < 1500; ++i)
        fx.AddRecord(int(rng.bounded(30)), int(rng.bounded(40)), double(rng.bounded(4)) * 100.0,
                     double(rng.bounded(4)) * 100.0, DateToInt(end.addDays(-qint64(rng.bounded(60)))));
    fx.AddRecord(3, 999, 5.0, 0.0, DateToInt(end)); // a seat outside the table: in no group, in no row
    fx.WriteBars(QStringLiteral("600003"), BarsFrom(QDate(2024, 1, 2), std::vector<qint32>(80, 1000)));
    fx.Load();
    const TViewParams p{end, 30};
    // passes: each drill-down on freshly loaded images, whose first request is answered by a pass.
    auto all = [&](bool passes) {
        auto fresh = [&] {
            if (passes) {
                // Releasing and reloading before each drill-down means each request is the first
                // one on its images.
                Stock.Release();
                Stock.LoadAll(fx.Key(), Json);
            }
        };
        QStringList out;
        for (int y = 0; y < 40; ++y) {
            TStringGrid g = FreshGrid();
            fresh();
            ShowGrid21(Stock, p, y, 30, g);
            out << Rows(g);
            // Every third stock (0, 3, … 27) is taken for each seat, which makes 400 record
            // drill-downs in all.
            for (int c = 0; c < 30; c += 3) {
                TStringGrid b = FreshGrid();
                fresh();
                ShowGrid211(Stock, p, c, y, 30, b);
                out << Rows(b);
            }
        }
        for (int c = 0; c < 30; ++c) {
            TStringGrid t = FreshGrid(), b = FreshGrid(), s = FreshGrid();
            fresh();
            // The stock-side views are collected as well, so the groups by stock are exercised
            // too.
            ShowGrid11(Stock, p, c, t, b);
            fresh();
            ShowGrid31(Stock, p, c, s);
            out << Rows(t) << Rows(b) << Rows(s);
        }
        return out;
    };
    const QStringList passes = all(true);
    QVERIFY(!Stock.RecordsBySeat()); // one request: a pass is cheaper
    // Without reloading, the same images are asked many times, which must leave both groups built.
    // The rows must still match those of the passes.
    QCOMPARE(all(false), passes);
    QVERIFY(Stock.RecordsBySeat() && Stock.RecordsByStock());
    // A second run reads through the groups already in place.
    QCOMPARE(all(false), passes);

    // Other records of the same size in place of the image: the groups are made anew.
    std::vector<TLhbRecord> changed = fx.Records;
    for (TLhbRecord &r : changed)
        r.yId = (r.yId + 1) % 40;
    // The new stream holds records of the same size, so only their content tells the images apart.
    Stock.Lhb = TMemoryStream(RecordBytes(changed));
    // The first run after the change is discarded. The second, run on the same images, is the one
    // compared.
    all(false);
    const QStringList after = all(false);
    QVERIFY(after != passes);
    fx.Records = changed;
    fx.WriteTables();
    // A fresh load of the changed tables must give the same rows as the groups built on the
    // replaced image.
    QCOMPARE(all(true), after);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestLeadingSeats)
#include "tst_leadingseats.moc"
