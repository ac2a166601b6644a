// The daily list: the stocks of the period with their quotes and seat totals, and one stock's seats.
#include "Fixture.h"

#include "data/Stock.h"
#include "views/DailyList.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Each slot builds its own TFixture, registers stocks and seats (the numbers returned are the
// indexes the records refer to), adds records and calls Load. It then fills a TStringGrid through
// ShowGrid1 or ShowGrid11 and reads it back with Cell(column, row), where row 0 is the header.
class TestDailyList : public QObject
{
    Q_OBJECT

private:
    // The period end passed to every view through TViewParams together with a day count. The rows
    // of periodBounds show that the period runs from end minus that count to end, both days
    // included.
    const QDate end{2024, 3, 15}; // a Friday

private slots:
    void amountsAsPrintfWritesThem();
    void periodBounds_data();
    void periodBounds();
    void quotesAndTotals();
    void sortedByChangeDescending();
    void emptyPeriodKeepsPlaceholder();
    void seatsOfOneStock();
    void recordsOutsideTheTablesAreSkipped();
    void progressOnlyWhenThePercentChanges();
};

// With end on 2024-03-15 and 7 days, a record of 03-08 is still in and one of 03-07 is out, so the
// days are calendar days. With 0 days only the end date itself counts.
void TestDailyList::periodBounds_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("recordDate");
    QTest::addColumn<bool>("listed");
    QTest::newRow("end date itself") << 7 << Ymd(2024, 3, 15) << true;
    QTest::newRow("exactly N days before") << 7 << Ymd(2024, 3, 8) << true;
    QTest::newRow("N + 1 days before") << 7 << Ymd(2024, 3, 7) << false;
    QTest::newRow("after the end date") << 7 << Ymd(2024, 3, 16) << false;
    QTest::newRow("N = 0, end date") << 0 << Ymd(2024, 3, 15) << true;
    QTest::newRow("N = 0, day before") << 0 << Ymd(2024, 3, 14) << false;
    QTest::newRow("weekend days count") << 2 << Ymd(2024, 3, 13) << true;
    // A day of 0 forms no valid date, so the record must be left out rather than read as some
    // neighbouring day.
    QTest::newRow("not a calendar date") << 7 << Ymd(2024, 3, 0) << false;
}

// There is one record, so row 1 holds either that stock or the placeholder row. In both cases the
// grid ends with exactly two rows, which is why RowCount is checked whatever listed is.
void TestDailyList::periodBounds()
{
    QFETCH(int, days);
    QFETCH(int, recordDate);
    QFETCH(bool, listed);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(s, y, 100.0, 0.0, recordDate);
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    ShowGrid1(Stock, TViewParams{end, days}, grid);
    QCOMPARE(grid.Cell(2, 1) == u"600000", listed);
    QCOMPARE(grid.RowCount(), 2);
}

// Expected rows, traced. 600000 has bars closing at 10000 and 11000, shown as 10.00 and 11.00, so
// its change is (11 - 10) / 10 = 10.00 %. Its last bar gives volume 888 and amount 54321, shown as
// 5432. Its records sum to 1000.5 + 500 = 1500.50 bought. 300001 has a single bar, so its change
// stays 0.00. 000001 has no bars: its date is "-" and its quotes are zero.
void TestDailyList::quotesAndTotals()
{
    TFixture fx;
    const int a = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    // The code's trailing blank and the name's leading blank are absent from the expected row, so
    // codes and names are shown trimmed.
    const int b = fx.AddStock(QStringLiteral("000001 "), QStringLiteral(" 平安"));
    const int c = fx.AddStock(QStringLiteral("300001"), QStringLiteral("特锐德"));
    const int y1 = fx.AddSeat(QStringLiteral("中信证券上海溧阳路证券营业部"));
    const int y2 = fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(a, y1, 1000.5, 200.25, Ymd(2024, 3, 15));
    fx.AddRecord(a, y2, 500.0, 0.0, Ymd(2024, 3, 11));
    fx.AddRecord(b, y1, 0.0, 300.0, Ymd(2024, 3, 14)); // sold only: still listed
    fx.AddRecord(c, y2, 10.0, 0.0, Ymd(2024, 3, 14));  // one bar only
    fx.WriteBars(QStringLiteral("600000"), {MakeBar(Ymd(2024, 3, 14), 0, 10000, 12345, 777),
                                           MakeBar(Ymd(2024, 3, 15), 0, 11000, 54321, 888)});
    fx.WriteBars(QStringLiteral("300001"), {MakeBar(Ymd(2024, 3, 15), 0, 25000, 99, 5)});
    // 000001 has no bar file.
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    ShowGrid1(Stock, TViewParams{end, 7}, grid);
    // Row 0 is a fixed header of ten columns, joined here by commas. Column 0 comes out as a
    // single blank in every data row below.
    QCOMPARE(grid.RowText(0), QStringLiteral("序号,日期,代码,名称,收盘价,涨跌幅,成交量,成交额,席位总买额,席位总卖额"));
    QCOMPARE(grid.RowCount(), 4);
    // Finds a data row by its code in column 2, since the row order follows the sort by change,
    // and joins its ten cells with '|'. An absent code gives an empty text, so the comparison
    // fails visibly.
    auto row = [&](const QString &code) {
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cell(2, r) == code) {
                QStringList cells;
                for (int col = 0; col < 10; ++col)
                    cells << grid.Cell(col, r);
                return cells.join(u'|');
            }
        return QString();
    };
    QCOMPARE(row(QStringLiteral("600000")), QStringLiteral(" |2024-03-15|600000|浦发银行|11.00|10.00|888|5432|1500.50|200.25"));
    QCOMPARE(row(QStringLiteral("000001")), QStringLiteral(" |-|000001|平安|0.00|0.00|0|0|0.00|300.00"));
    QCOMPARE(row(QStringLiteral("300001")), QStringLiteral(" |2024-03-15|300001|特锐德|25.00|0.00|5|9|10.00|0.00"));
}

// Each stock gets two bars from 2024-03-14 on, and its change is the last close over the previous
// one: 10000 to 10500 is +5.00 %. The rows must come out from the highest change down, read from
// column 5.
void TestDailyList::sortedByChangeDescending()
{
    TFixture fx;
    const int y = fx.AddSeat(QStringLiteral("机构专用"));
    const std::vector<std::pair<QString, std::vector<qint32>>> stocks = {
        {QStringLiteral("600001"), {10000, 9000}},  // -10 %
        {QStringLiteral("600002"), {10000, 10500}}, // +5 %
        {QStringLiteral("600003"), {10000, 10000}}, //  0 %
        {QStringLiteral("600004"), {10000, 11000}}, // +10 %
    };
    for (const auto &s : stocks) {
        fx.AddRecord(fx.AddStock(s.first, QStringLiteral("某股")), y, 1.0, 0.0, Ymd(2024, 3, 15));
        fx.WriteBars(s.first, BarsFrom(QDate(2024, 3, 14), s.second));
    }
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    ShowGrid1(Stock, TViewParams{end, 7}, grid);
    QStringList order;
    for (int r = 1; r < grid.RowCount(); ++r)
        order << grid.Cell(5, r);
    QCOMPARE(order, QStringList({"10.00", "5.00", "0.00", "-10.00"}));
}

// The only record is of 2020, far outside the period. The grid still gets its ten-column header
// and one empty data row rather than no data row at all.
void TestDailyList::emptyPeriodKeepsPlaceholder()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddRecord(s, fx.AddSeat(QStringLiteral("机构专用")), 1.0, 0.0, Ymd(2020, 1, 2));
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    ShowGrid1(Stock, TViewParams{end, 7}, grid);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.ColCount(), 10);
    QCOMPARE(grid.Cell(1, 0), QStringLiteral("日期"));
    QVERIFY(grid.Cell(2, 1).isEmpty());
}

// The top grid lists seats by bought amount and the bottom grid by sold amount. Each is summed
// over the period for this stock only and ordered from the largest down: 甲 bought 100 + 150 = 250,
// which ranks below 乙's 900. 丙's buy of 999 falls outside the period. A seat whose sum on a side
// is zero gets no row there, so each grid has two data rows.
void TestDailyList::seatsOfOneStock()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int other = fx.AddStock(QStringLiteral("600001"), QStringLiteral("邯郸钢铁"));
    const int y0 = fx.AddSeat(QStringLiteral("甲营业部  ")); // trailing blanks are shown as read
    const int y1 = fx.AddSeat(QStringLiteral("乙营业部"));
    const int y2 = fx.AddSeat(QStringLiteral("丙营业部"));
    fx.AddRecord(s, y0, 100.0, 50.0, Ymd(2024, 3, 15));
    fx.AddRecord(s, y0, 150.0, 0.0, Ymd(2024, 3, 12));
    fx.AddRecord(s, y1, 900.0, 0.0, Ymd(2024, 3, 13));
    fx.AddRecord(s, y2, 0.0, 70.0, Ymd(2024, 3, 13));
    fx.AddRecord(s, y2, 999.0, 0.0, Ymd(2024, 3, 1)); // outside the period
    fx.AddRecord(other, y2, 5000.0, 5000.0, Ymd(2024, 3, 15));
    fx.Load();
    TStringGrid top, bottom;
    ClearGrid(top, 0, 0);
    ClearGrid(bottom, 0, 0);
    ShowGrid11(Stock, TViewParams{end, 7}, s, top, bottom);
    QCOMPARE(top.RowText(0), QStringLiteral("序号,席位名称,买入额"));
    QCOMPARE(bottom.RowText(0), QStringLiteral("序号,席位名称,卖出额"));
    QCOMPARE(top.RowCount(), 3);
    QCOMPARE(top.Cell(1, 1), QStringLiteral("乙营业部"));
    QCOMPARE(top.Cell(2, 1), QStringLiteral("900.00"));
    QCOMPARE(top.Cell(1, 2), QStringLiteral("甲营业部  "));
    QCOMPARE(top.Cell(2, 2), QStringLiteral("250.00"));
    QCOMPARE(bottom.RowCount(), 3);
    QCOMPARE(bottom.Cell(1, 1), QStringLiteral("丙营业部"));
    QCOMPARE(bottom.Cell(2, 1), QStringLiteral("70.00"));
    QCOMPARE(bottom.Cell(2, 2), QStringLiteral("50.00"));

    // A negative index changes nothing.
    TStringGrid untouched;
    ClearGrid(untouched, 0, 0);
    // The same grid is passed as both outputs. Its first cell staying empty shows that not even a
    // header is written for a negative stock index.
    ShowGrid11(Stock, TViewParams{end, 7}, -1, untouched, untouched);
    QVERIFY(untouched.Cell(0, 0).isEmpty());
}

// Stock indexes 7 and -1 and seat index 99 match nothing the fixture registered. Those records
// must be ignored without failing, so the one stock keeps a buy total of 1.00 rather than 6.00,
// both in the list and in its seat grid.
void TestDailyList::recordsOutsideTheTablesAreSkipped()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(s, y, 1.0, 0.0, Ymd(2024, 3, 15));
    fx.AddRecord(7, y, 1.0, 0.0, Ymd(2024, 3, 15));   // no such stock
    fx.AddRecord(-1, y, 1.0, 0.0, Ymd(2024, 3, 15));  // no such stock
    fx.AddRecord(s, 99, 5.0, 0.0, Ymd(2024, 3, 15));  // no such seat
    fx.Load();
    TStringGrid grid, top, bottom;
    ClearGrid(grid, 1, 0);
    ShowGrid1(Stock, TViewParams{end, 7}, grid);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cell(8, 1), QStringLiteral("1.00"));
    ShowGrid11(Stock, TViewParams{end, 7}, s, top, bottom);
    QCOMPARE(top.Cell(2, 1), QStringLiteral("1.00"));
}

// Three hundred stocks, with codes 600000 to 600299 (a 6 followed by i padded to five digits),
// each with one record on the end date, so the list gets 300 data rows.
void TestDailyList::progressOnlyWhenThePercentChanges()
{
    TFixture fx;
    const int y = fx.AddSeat(QStringLiteral("机构专用"));
    for (int i = 0; i < 300; ++i)
        fx.AddRecord(fx.AddStock(QStringLiteral("6%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("某股")), y, 1.0, 0.0,
                     Ymd(2024, 3, 15));
    fx.Load();
    int calls = 0, lastPos = -1, lastMax = -1;
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    // The first argument is not used; max and pos are the loop's maximum and position at each
    // report.
    ShowGrid1(Stock, TViewParams{end, 7}, grid, TProgress([&](int, int max, int pos) {
        ++calls;
        lastPos = pos;
        lastMax = max;
    }));
    // Reporting only when the whole percent changes gives at most 101 calls per loop (0 % to 100
    // %), so two loops give at most 202. A report for each of the 300 items would exceed that
    // bound.
    QVERIFY(calls > 100 && calls <= 202); // one per percent, per loop
    QCOMPARE(lastPos, lastMax);           // the loop ends at its maximum: the gauge hides
    QCOMPARE(grid.RowCount(), 301);
}

// Amounts are written as "%.2f" writes them (halves rounded away from zero, a negative zero as 0.00),
// for any double: ties, huge and tiny values, infinities, and arbitrary bit patterns.
void TestDailyList::amountsAsPrintfWritesThem()
{
    // The fixed values cover exact binary ties such as 0.125, decimal-looking ties such as 2.675
    // that are not exact in binary, the largest magnitudes, subnormals such as 1e-320, infinities
    // and NaN.
    std::vector<double> values = {0.0, -0.0, 0.005, 0.015, 0.125, -0.125, 2.675, -0.004, -0.005, 1e20, 1e22,
                                  0.004999999999999999, 999999999999999.9, 1e15, -1e15, 562949953421311.875,
                                  std::ldexp(1.0, -11), std::ldexp(1.0, -60), 1e-320,
                                  -1e308, 1e-300, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed gives the same 200000 values on each run, so a failure can be repeated.
    QRandomGenerator rng(5);
    for (int i = 0; i < 200000; ++i) {
        double v;
        switch (i % 3) {
        // An integer below 100000000 divided by 1000 has three decimals. Many of these values end
        // in 5 at the third place, where rounding to two places is decided.
        case 0: v = double(rng.bounded(100000000)) / 1000.0 * (rng.bounded(2) ? 1 : -1); break; // many exact ties
        // A value in [-0.5, 0.5) scaled by a power of two from 2^-70 to 2^49, spanning tiny to
        // large magnitudes.
        case 1: v = std::ldexp(rng.generateDouble() - 0.5, int(rng.bounded(120)) - 70); break;
        default: {
            // Any 64 bits taken as a double, which reaches every exponent, subnormals, infinities
            // and NaNs with any sign.
            const quint64 bits = rng.generate64();
            std::memcpy(&v, &bits, sizeof v);
        }
        }
        values.push_back(v);
    }
    for (double v : values) {
        QString expected = QString::asprintf("%.2f", v);
        // For -0.004 printf writes "-0.00", and Fmt2 must give "0.00" there, so the expected text
        // drops the sign.
        if (expected == u"-0.00")
            expected = QStringLiteral("0.00");
        // Stops at the first mismatch and names the value with 17 significant digits, enough to
        // tell any two doubles apart.
        if (Fmt2(v) != expected)
            QFAIL(qPrintable(QStringLiteral("%1: %2, \"%.2f\" writes %3").arg(v, 0, 'g', 17).arg(Fmt2(v), expected)));
    }
}

QTEST_GUILESS_MAIN(TestDailyList)
#include "tst_dailylist.moc"
