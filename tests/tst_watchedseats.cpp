// The watched seat summary: the seats of the watch list in its order, counted over the days strictly
// between the end date and N days before it.
#include "Fixture.h"

#include "Report.h"
#include "app/Config.h"
#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "views/LhbSettings.h"
#include "views/WatchedSeats.h"

#include <QTest>

namespace {

// Joins each data row into one string with cells separated by '|', skipping row 0, the header, so
// a whole table compares as one list. A grid holding only a header gives an empty list.
QStringList Rows(const TStringGrid &grid)
{
    QStringList rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.ColCount(); ++c)
            cells << grid.Cell(c, r);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestWatchedSeats : public QObject
{
    Q_OBJECT

private:
    // Every case computes against this end date. A window of N days counts records dated after the
    // end minus N days and before the end, both bounds excluded.
    const QDate end{2024, 3, 15}; // a Friday

private slots:
    void strictWindow_data();
    void strictWindow();
    void watchListOrder();
    void recomputeReplacesRows();
    void recordsOutsideTheTablesAreSkipped();
    void reportWatchList_data();
    void reportWatchList();
    void watchListRule_data();
    void watchListRule();
    void toggle_data();
    void toggle();
};

// Each row puts one record at a date near 2024-03-15 and says whether a window of `days` counts
// it. For N = 7 the counted dates run from 03-09 to 03-14; 03-08 is exactly 7 days before and
// falls out, as does the end date. For N = 2 only 03-14 counts, and for N = 1 no day lies strictly
// between the bounds.
void TestWatchedSeats::strictWindow_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("recordDate");
    QTest::addColumn<bool>("counted");
    QTest::newRow("N = 7, the end date") << 7 << Ymd(2024, 3, 15) << false;
    QTest::newRow("N = 7, the day before") << 7 << Ymd(2024, 3, 14) << true;
    QTest::newRow("N = 7, 3 days before") << 7 << Ymd(2024, 3, 12) << true;
    QTest::newRow("N = 7, 6 days before") << 7 << Ymd(2024, 3, 9) << true;
    QTest::newRow("N = 7, exactly 7 days before") << 7 << Ymd(2024, 3, 8) << false;
    QTest::newRow("N = 7, after the end date") << 7 << Ymd(2024, 3, 16) << false;
    QTest::newRow("N = 2, the day before") << 2 << Ymd(2024, 3, 14) << true;
    QTest::newRow("N = 1, the end date") << 1 << Ymd(2024, 3, 15) << false;
    QTest::newRow("N = 1, the day before") << 1 << Ymd(2024, 3, 14) << false;
    QTest::newRow("N = 0, the end date") << 0 << Ymd(2024, 3, 15) << false;
}

// One stock, one seat and one record bought 100.00 and sold 25.50. The counted case shows count 1,
// both amounts with two decimals and the record's date. The uncounted case shows zeros and '-' for
// the last date.
void TestWatchedSeats::strictWindow()
{
    QFETCH(int, days);
    QFETCH(int, recordDate);
    QFETCH(bool, counted);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, y, 100.0, 25.5, recordDate);
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    ShowGrid4(Stock, TViewParams{end, days}, {y}, grid);
    QCOMPARE(grid.RowText(0), QStringLiteral("序号,席位名称,上榜次数,买入额,卖出额,最后上榜日期"));
    // A watched seat is listed also when it was not counted.
    QCOMPARE(Rows(grid), QStringList({counted ? QStringLiteral(" |甲营业部|1|100.00|25.50|") + FormatYmd(recordDate)
                                              : QStringLiteral(" |甲营业部|0|0.00|0.00|-")}));
}

// Rows follow the watch list, not the seat table or the figures; indexes outside the table are left out.
void TestWatchedSeats::watchListOrder()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int t = fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    const int a = fx.AddSeat(QStringLiteral("甲营业部"));
    const int b = fx.AddSeat(QStringLiteral("乙营业部"));
    const int c = fx.AddSeat(QStringLiteral(" 丙营业部 "));
    const int d = fx.AddSeat(QStringLiteral("丁营业部"));
    fx.AddRecord(s, a, 1.0, 2.0, Ymd(2024, 3, 10));
    fx.AddRecord(t, a, 3.0, 4.0, Ymd(2024, 3, 13));
    fx.AddRecord(s, a, 5.0, 6.0, Ymd(2024, 3, 12));
    fx.AddRecord(s, a, 70.0, 80.0, Ymd(2024, 3, 15)); // the end date: not counted
    fx.AddRecord(s, b, 9.0, 0.0, Ymd(2024, 3, 11));
    fx.AddRecord(t, c, 0.0, 9.0, Ymd(2024, 3, 14));
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    // The watch list order c, a, d decides the row order. 99, -1 and 4 name none of the four added
    // seats, so they give no rows. Seat b has a record but is not watched, so it is not listed.
    ShowGrid4(Stock, TViewParams{end, 7}, {c, 99, a, -1, d, 4}, grid);
    // Seat a's three records inside the window come from two stocks and are counted together:
    // bought 1+3+5 = 9.00, sold 2+4+6 = 12.00. Its last date is 03-13 even though the 03-12 record
    // was added after it. Seat c's surrounding blanks are trimmed in the name cell, and d, with no
    // records, still gets a zero row.
    QCOMPARE(Rows(grid), QStringList({" |丙营业部|1|0.00|9.00|2024-03-14", " |甲营业部|3|9.00|12.00|2024-03-13",
                                      " |丁营业部|0|0.00|0.00|-"}));
}

// The grid is cleared first: fewer watched seats leave no rows of the last computation behind.
void TestWatchedSeats::recomputeReplacesRows()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int a = fx.AddSeat(QStringLiteral("甲营业部"));
    const int b = fx.AddSeat(QStringLiteral("乙营业部"));
    const int c = fx.AddSeat(QStringLiteral("丙营业部"));
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    ShowGrid4(Stock, TViewParams{end, 7}, {a, b, c}, grid);
    // Header plus three rows.
    QCOMPARE(grid.RowCount(), 4);
    ShowGrid4(Stock, TViewParams{end, 7}, {b}, grid);
    // A second call with one seat shrinks the grid to two rows, and the old second seat's cell
    // reads empty.
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cell(1, 1), QStringLiteral("乙营业部"));
    QVERIFY(grid.Cell(1, 2).isEmpty());
    // With an empty watch list the six-column header remains. One blank data row is kept instead
    // of dropping to the header alone.
    ShowGrid4(Stock, TViewParams{end, 7}, {}, grid);
    QCOMPARE(grid.ColCount(), 6);
    QCOMPARE(grid.Cell(1, 0), QStringLiteral("席位名称"));
    QCOMPARE(grid.RowCount(), 2);
    QVERIFY(grid.Cell(1, 1).isEmpty());
}

void TestWatchedSeats::recordsOutsideTheTablesAreSkipped()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, y, 1.0, 0.0, Ymd(2024, 3, 14));
    // Only stock s and seat y exist, so stock 3 and seats 1 and -1 are out of range. None of these
    // three records may add to seat y's figures.
    fx.AddRecord(3, y, 1.0, 0.0, Ymd(2024, 3, 14));  // no such stock
    fx.AddRecord(s, 1, 1.0, 0.0, Ymd(2024, 3, 14));  // no such seat
    fx.AddRecord(s, -1, 1.0, 0.0, Ymd(2024, 3, 14)); // no such seat
    fx.Load();
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    // Watching seat 1, which does not exist, adds no row. Only the single valid record counts: one
    // listing, 1.00 bought.
    ShowGrid4(Stock, TViewParams{end, 7}, {y, 1}, grid);
    QCOMPARE(Rows(grid), QStringList({" |甲营业部|1|1.00|0.00|2024-03-14"}));
}

void TestWatchedSeats::reportWatchList_data()
{
    // Each row stores a watch list, runs the report with the extra arguments, and expects either
    // exit code 0 with the seat names in listed order or exit code 2 with the first error line.
    QTest::addColumn<QString>("stored"); // run.lhb.attention of the settings file
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("seats"); // the seats listed, or the error line
    const QString stored = QStringLiteral("[1, 5, 0]");
    // Of the stored [1, 5, 0], seat 5 lies beyond the four seats and is dropped, leaving seat 1
    // then seat 0.
    QTest::newRow("the settings file's list") << stored << QStringList{} << 0 << QStringList{"乙营业部", "甲营业部"};
    // --attention replaces the stored list; blanks around the numbers are accepted and 7 is
    // dropped.
    QTest::newRow("--attention instead") << stored << QStringList{"--attention", "0, 7,1"} << 0
                                         << QStringList{"甲营业部", "乙营业部"};
    // An empty --attention means no watched seats; it does not fall back to the stored list.
    QTest::newRow("--attention empty") << stored << QStringList{"--attention", ""} << 0 << QStringList{};
    QTest::newRow("--attention not a number")
        << stored << QStringList{"--attention", "1,x"} << 2
        << QStringList{"lhb-report: --attention takes seat indexes separated by commas: 1,x"};
    QTest::newRow("--attention empty element")
        << stored << QStringList{"--attention", "1,,0"} << 2
        << QStringList{"lhb-report: --attention takes seat indexes separated by commas: 1,,0"};
    // Only integers that are seat indexes name a seat: no number out of range becomes seat 0, no
    // fraction is rounded to a seat, and a seat listed twice is listed once.
    QTest::newRow("values out of range name no seat")
        << QStringLiteral(R"([1e300, -5, "7", 3, 18446744073709551615, 2.5, -1e308, 9223372036854775807])")
        << QStringList{} << 0 << QStringList{"丁营业部"};
    // Later repeats are dropped, and 3.0 counts as the whole number 3, giving seats 2, 0, 3.
    QTest::newRow("each seat once, at its first place")
        << QStringLiteral("[2, 0, 2, 2, 0, 3.0, 0]") << QStringList{} << 0
        << QStringList{"丙营业部", "甲营业部", "丁营业部"};
    // 3 and 1 each appear once at their first place. -5 and a value too large for int name no seat
    // but do not make the run fail.
    QTest::newRow("--attention: duplicates and numbers beyond the table")
        << stored << QStringList{"--attention", "3,3,-5,99999999999,1,3"} << 0 << QStringList{"丁营业部", "乙营业部"};
}

void TestWatchedSeats::reportWatchList()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, seats);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int a = fx.AddSeat(QStringLiteral("甲营业部"));
    for (const char *name : {"乙营业部", "丙营业部", "丁营业部"})
        fx.AddSeat(QString::fromUtf8(name));
    fx.AddRecord(s, a, 1.0, 0.0, Ymd(2024, 3, 14));
    fx.WriteTables();
    // The list is saved as the run subtree before RunReport, so the report reads it from the
    // settings file.
    Json.Put(QStringLiteral("run.lhb.attention"), JsonValue::parse(ToUtf8(stored)));
    QVERIFY(SaveRunSubtree(Json));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunReport(QStringList{"--end", "2024-03-15"} + args + QStringList{"4"}, out, err), exitCode);
    if (exitCode != 0) {
        // On failure only the first line written to err is compared, against the single expected
        // message.
        QCOMPARE(errText.split(u'\n').first(), seats.first());
        return;
    }
    // Output is tab separated. After the header only the second column, the seat name, is
    // collected.
    QStringList lines = outText.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QStringLiteral("序号\t席位名称\t上榜次数\t买入额\t卖出额\t最后上榜日期"));
    QStringList listed;
    for (const QString &line : lines)
        listed << line.section(u'\t', 1, 1);
    QCOMPARE(listed, seats);
}

void TestWatchedSeats::watchListRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("seatCount");
    QTest::addColumn<QList<int>>("seats");
    QTest::newRow("in order") << "[3, 0, 4]" << 5 << QList<int>{3, 0, 4};
    // With five seats, 5, 2147483648 and 4294967296 lie outside the table; the last two exceed int
    // and must not wrap to a small index.
    QTest::newRow("beyond the table") << "[5, 4, 2147483648, 4294967296]" << 5 << QList<int>{4};
    // -0 is seat 0, while -1 and the smallest 64-bit value name no seat.
    QTest::newRow("negative") << "[-1, -0, -9223372036854775808]" << 5 << QList<int>{0};
    // Values beyond the 64-bit range, or far below zero, are neither clamped nor wrapped to a
    // seat.
    QTest::newRow("huge numbers") << "[1e300, -1e308, 18446744073709551615, 1.8e19]" << 5 << QList<int>{};
    // No fraction is rounded to a seat, however small or however close to a whole number.
    QTest::newRow("fractions") << "[2.5, 0.5, 1e-300, 3.999999]" << 5 << QList<int>{};
    // Whole values written with a fraction or an exponent still name their seat.
    QTest::newRow("whole numbers written with a fraction") << "[2.0, 1e0, 4.0e0]" << 5 << QList<int>{2, 1, 4};
    // Strings, booleans, null, objects and nested arrays name no seat, even "7" and [3].
    QTest::newRow("not numbers") << R"(["7", true, null, {}, [3]])" << 5 << QList<int>{};
    // 2.0 and 2 are the same seat. Each seat is kept once, at its first place.
    QTest::newRow("duplicates") << "[1, 1, 2.0, 2, 1]" << 5 << QList<int>{1, 2};
    QTest::newRow("no seat table") << "[0, 1]" << 0 << QList<int>{};
    // A stored value that is not an array gives an empty list.
    QTest::newRow("not an array") << R"({"0": 1})" << 5 << QList<int>{};
}

void TestWatchedSeats::watchListRule()
{
    QFETCH(QString, stored);
    QFETCH(int, seatCount);
    QFETCH(QList<int>, seats);
    const JsonValue list = JsonValue::parse(ToUtf8(stored));
    const std::vector<int> got = AttentionList(&list, seatCount);
    QCOMPARE(QList<int>(got.begin(), got.end()), seats);
    // Every element checked alone through WatchedSeat gives -1 or a seat the whole list keeps, so
    // the two rules agree. A non-array gives nothing to iterate.
    for (const JsonValue &v : list.is_array() ? list : JsonValue::array()) {
        const int y = WatchedSeat(v, seatCount);
        QVERIFY(y == -1 || seats.contains(y));
    }
    // A null pointer, standing for no stored value, gives an empty list.
    QVERIFY(AttentionList(nullptr, seatCount).empty());
}

void TestWatchedSeats::toggle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("seat");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("saved");
    // Checking a seat that is not listed appends it.
    QTest::newRow("check: appended") << "[3, 1]" << 0 << true << "[3,1,0]";
    // Checking a seat already listed moves it to the end: [3, 1] with 3 gives [1, 3].
    QTest::newRow("check again: moved to the end") << "[3, 1]" << 3 << true << "[1,3]";
    QTest::newRow("uncheck") << "[3, 1]" << 3 << false << "[1]";
    // Unchecking removes every copy of the seat.
    QTest::newRow("uncheck a seat stored twice") << "[3, 1, 3]" << 3 << false << "[1]";
    // Unchecking seat 2 leaves 2.5 untouched as a seat, but the rewrite drops it because it names
    // no seat.
    QTest::newRow("2.5 is not seat 2") << "[2.5, 1]" << 2 << false << "[1]";
    // With five seats only 4 survives the rewrite, and seat 1 is appended after it.
    QTest::newRow("values that name no seat are dropped") << R"([1e300, "4", -1, 4, 9])" << 1 << true << "[4,1]";
    // A stored null is treated as an empty list.
    QTest::newRow("no list yet") << "null" << 2 << true << "[2]";
    // Seat 5 is outside the five seats 0 to 4, so checking it adds nothing.
    QTest::newRow("a seat beyond the table is not added") << "[1]" << 5 << true << "[1]";
}

void TestWatchedSeats::toggle()
{
    QFETCH(QString, stored);
    QFETCH(int, seat);
    QFETCH(bool, checked);
    QFETCH(QString, saved);
    const JsonValue list = JsonValue::parse(ToUtf8(stored));
    // The saved list is compared as compact JSON text, so there are no spaces after commas. The
    // last argument is the seat count, 5.
    QCOMPARE(FromUtf8(ToggleAttention(&list, seat, checked, 5).dump()), saved);
}

QTEST_GUILESS_MAIN(TestWatchedSeats)
#include "tst_watchedseats.moc"
