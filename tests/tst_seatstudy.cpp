// The seat follow-up study (its table, path and success count), its order statistics, the report view
// 22, and the chart data of a stock: on small data sets with known bars, trades and returns.
#include "Fixture.h"

#include "data/Dates.h"
#include "data/Stock.h"
#include "views/LhbSettings.h"
#include "views/OrderStats.h"
#include "views/SeatStudy.h"
#include "views/StockChart.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const QDate Monday{2024, 1, 1}; // the first bar of the fixtures

// Flattens a grid into one string per row, its cells joined by '|', row 0 first; Cell takes the
// column before the row.
QStringList GridRows(const TStringGrid &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.ColCount(); ++c)
            cells << grid.Cell(c, r);
        rows << cells.join(u'|');
    }
    return rows;
}

// The table rows of one side without its header.
QStringList StudyRows(const TStudySide &side)
{
    TStringGrid grid;
    StudyGrid(side, grid);
    QStringList rows = GridRows(grid);
    // Drops row 0, the header StudyGrid writes above the horizon rows, so the rest can be compared
    // with the figures alone.
    rows.removeFirst();
    return rows;
}

// The rows of every horizon from h on without sample.
QStringList NoSampleFrom(int from)
{
    QStringList rows;
    // As the expected tables show, StudyHorizons run 1, 2, 3, 5, 10 and 20 bars. NoSampleFrom(10)
    // thus gives the rows 10|0|-|-|-|-|- and 20|0|-|-|-|-|-, with a dash for every figure of an
    // empty sample.
    for (int h : StudyHorizons)
        if (h >= from)
            rows << QStringLiteral("%1|0|-|-|-|-|-").arg(h);
    return rows;
}

// Writes the stock 600000 with bars on the weekdays from Monday 2024-01-01 (no bar file without closes)
// and one seat whose trades are "B 2024-01-03" (a net buy), "S ..." (a net sell) or "E ..." (equal
// amounts); loads the data set and returns the seat.
int LoadTrades(TFixture &fx, const QList<int> &closes, const QStringList &trades)
{
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int seat = fx.AddSeat(QStringLiteral("甲营业部"));
    for (const QString &t : trades) {
        // mid(2) skips the side letter and the space, leaving the yyyy-MM-dd date.
        const qint32 date = DateToInt(QDate::fromString(t.mid(2), QStringLiteral("yyyy-MM-dd")));
        const QChar kind = t.at(0);
        // Buy and sell amounts are 200/100 for B, 100/200 for S and 100/100 for E, so only the
        // sign of buy minus sell differs between the kinds.
        fx.AddRecord(s, seat, kind == u'B' ? 200.0 : 100.0, kind == u'S' ? 200.0 : 100.0, date);
    }
    // Without closes no bar file is written at all, which is how the cases of a stock without bars
    // are built.
    if (!closes.isEmpty())
        fx.WriteBars(QStringLiteral("600000"), BarsFrom(Monday, std::vector<qint32>(closes.begin(), closes.end())));
    fx.Load();
    return seat;
}

// A window ending 2024-03-15 and reaching 365 days back, wide enough for every fixture trade from
// late 2023 to March 2024.
const TViewParams Year{QDate(2024, 3, 15), 365};

} // namespace

// Each private slot is one test; a slot named x_data supplies the rows that QTest runs x with, and
// x reads them back with QFETCH.
class TestSeatStudy : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void matchesAPlainReference();
    void windowAndTables();
    void pathAndSuccess();
    void successOptions_data();
    void successOptions();
    void storedOptions_data();
    void storedOptions();
    void unknownSeat();
    void figureText_data();
    void figureText();
    void orderStatistics_data();
    void orderStatistics();
    void percentiles();
    void chartBars_data();
    void chartBars();
    void chartListings();
    void chartWithoutBars();
};

void TestSeatStudy::table_data()
{
    QTest::addColumn<QList<int>>("closes");
    QTest::addColumn<QStringList>("trades");
    QTest::addColumn<QStringList>("buys");
    QTest::addColumn<QStringList>("sells");

    // Each expected row reads horizon|sample|mean|median|share of rises in %|mean best move|mean
    // worst move, in % of the trade bar's close. For a buy on bar 0 at 10000, one bar on gives
    // +1.00 with best and worst 1.00. Two bars on give -1.00, best 1.00, worst -1.00. Six bars
    // leave no room for horizons 10 or 20.
    const QList<int> path{10000, 10100, 9900, 10200, 10300, 10500};
    QTest::newRow("a buy: rise, fall, rise")
        << path << QStringList{"B 2024-01-01"}
        << (QStringList{"1|1|1.00|1.00|100.00|1.00|1.00", "2|1|-1.00|-1.00|0.00|1.00|-1.00",
                        "3|1|2.00|2.00|100.00|2.00|-1.00", "5|1|5.00|5.00|100.00|5.00|-1.00"}
            + NoSampleFrom(10))
        << NoSampleFrom(1);
    // The sell side turns every sign: its best move after three bars is the +1.00 of bar 2 and its
    // worst the -2.00 of bar 3.
    QTest::newRow("a sell: the same path with the sign turned")
        << path << QStringList{"S 2024-01-01"} << NoSampleFrom(1)
        << (QStringList{"1|1|-1.00|-1.00|0.00|-1.00|-1.00", "2|1|1.00|1.00|100.00|1.00|-1.00",
                        "3|1|-2.00|-2.00|0.00|1.00|-2.00", "5|1|-5.00|-5.00|0.00|1.00|-5.00"}
            + NoSampleFrom(10));
    // Returns of 4.00 and 4.25: the mean and the median 4.125 are an exact binary tie, which the C
    // library rounds to the even digit.
    QTest::newRow("even sample, tie rounds to 4.12")
        << QList<int>{10000, 10400, 10000, 10425} << QStringList{"B 2024-01-01", "B 2024-01-03"}
        << (QStringList{"1|2|4.12|4.12|100.00|4.12|4.12", "2|1|0.00|0.00|0.00|4.00|0.00",
                        "3|1|4.25|4.25|100.00|4.25|0.00"}
            + NoSampleFrom(5))
        << NoSampleFrom(1);
    // Buys on bars 0 and 2 return 4.25 and 4.50 one bar on; their mean 4.375 is an exact tie and
    // goes up to the even 4.38. Bar 2 has a single later bar, so horizons 2 and 3 hold only the
    // trade of bar 0.
    QTest::newRow("even sample, tie rounds to 4.38")
        << QList<int>{10000, 10425, 10000, 10450} << QStringList{"B 2024-01-01", "B 2024-01-03"}
        << (QStringList{"1|2|4.38|4.38|100.00|4.38|4.38", "2|1|0.00|0.00|0.00|4.25|0.00",
                        "3|1|4.50|4.50|100.00|4.50|0.00"}
            + NoSampleFrom(5))
        << NoSampleFrom(1);
    // Returns 1, 3 and 2 after one bar: the median is the middle one, not the mean of two.
    QTest::newRow("odd sample")
        << QList<int>{10000, 10100, 10000, 10300, 10000, 10200}
        << QStringList{"B 2024-01-01", "B 2024-01-03", "B 2024-01-05"}
        << (QStringList{"1|3|2.00|2.00|100.00|2.00|2.00", "2|2|0.00|0.00|0.00|2.00|0.00",
                        "3|2|2.50|2.50|100.00|3.00|0.00", "5|1|2.00|2.00|100.00|3.00|0.00"}
            + NoSampleFrom(10))
        << NoSampleFrom(1);
    // Twenty-one closes rising 100 a bar: a buy on bar 0 still has a bar 20 bars later, and each
    // horizon's return equals the horizon in %.
    QList<int> rising{10000};
    for (int k = 1; k <= 20; ++k)
        rising << 10000 + 100 * k;
    QTest::newRow("twenty bars fill every horizon")
        << rising << QStringList{"B 2024-01-01"}
        << QStringList{"1|1|1.00|1.00|100.00|1.00|1.00", "2|1|2.00|2.00|100.00|2.00|1.00",
                       "3|1|3.00|3.00|100.00|3.00|1.00", "5|1|5.00|5.00|100.00|5.00|1.00",
                       "10|1|10.00|10.00|100.00|10.00|1.00", "20|1|20.00|20.00|100.00|20.00|1.00"}
        << NoSampleFrom(1);
    // A trade on the final bar has no later close, so it counts as a trade but gives no sample at
    // any horizon.
    QTest::newRow("a trade on the last bar") << QList<int>{10000, 10100} << QStringList{"B 2024-01-02"}
                                             << NoSampleFrom(1) << NoSampleFrom(1);
    QTest::newRow("a stock without bars") << QList<int>{} << QStringList{"B 2024-01-01", "S 2024-01-02"}
                                          << NoSampleFrom(1) << NoSampleFrom(1);
    // The trade's bar closes at 0, from which no return can be taken, so the trade gives no
    // sample.
    QTest::newRow("a zero close on the trade's day") << QList<int>{0, 10100, 10200} << QStringList{"B 2024-01-01"}
                                                     << NoSampleFrom(1) << NoSampleFrom(1);
    // Saturday 2024-01-06 has no bar: the day's close is Friday's, bar 4.
    QTest::newRow("a weekend trade takes the Friday's close")
        << QList<int>{9000, 9000, 9000, 9000, 10000, 10100} << QStringList{"B 2024-01-06"}
        << (QStringList{"1|1|1.00|1.00|100.00|1.00|1.00"} + NoSampleFrom(2)) << NoSampleFrom(1);
    // 2023-12-29 lies before bar 0, so the trade takes bar 0's close of 10000, and bar 1 at 10200
    // gives +2.00.
    QTest::newRow("a trade before the first bar takes the first bar")
        << QList<int>{10000, 10200} << QStringList{"B 2023-12-29"}
        << (QStringList{"1|1|2.00|2.00|100.00|2.00|2.00"} + NoSampleFrom(2)) << NoSampleFrom(1);
    // Buy equal to sell is neither a buy nor a sell, so both tables stay without a sample.
    QTest::newRow("equal amounts are neither side") << QList<int>{10000, 10100} << QStringList{"E 2024-01-01"}
                                                    << NoSampleFrom(1) << NoSampleFrom(1);
    // A buy and a sell on the same day each fall into their own table, one with +1.00 and the
    // other with the sign turned.
    QTest::newRow("both sides on one day")
        << QList<int>{10000, 10100} << QStringList{"B 2024-01-01", "S 2024-01-01"}
        << (QStringList{"1|1|1.00|1.00|100.00|1.00|1.00"} + NoSampleFrom(2))
        << (QStringList{"1|1|-1.00|-1.00|0.00|-1.00|-1.00"} + NoSampleFrom(2));
    // Three buys, the third from a close of 9900: shares in thirds and means that are no exact ties.
    QTest::newRow("shares and means in thirds")
        << QList<int>{10000, 10100, 10000, 9900, 10000, 10000}
        << QStringList{"B 2024-01-01", "B 2024-01-03", "B 2024-01-04"}
        << (QStringList{"1|3|0.34|1.00|66.67|0.34|0.34", "2|3|0.34|0.00|33.33|0.67|0.00",
                        "3|2|-0.50|-0.50|0.00|0.50|-1.00", "5|1|0.00|0.00|0.00|1.00|-1.00"}
            + NoSampleFrom(10))
        << NoSampleFrom(1);
}

void TestSeatStudy::table()
{
    QFETCH(QList<int>, closes);
    QFETCH(QStringList, trades);
    QFETCH(QStringList, buys);
    QFETCH(QStringList, sells);
    TFixture fx;
    const int seat = LoadTrades(fx, closes, trades);
    // Called without options, so the success settings keep their defaults; the tables do not
    // depend on them, as successOptions checks.
    const TSeatStudy study = SeatStudy(Stock, Year, seat);
    QCOMPARE(StudyRows(study.Buys), buys);
    QCOMPARE(StudyRows(study.Sells), sells);
    // Trades counts every net buy of the window, including those that give no sample. The last-bar
    // and no-bar rows show this: one trade, yet empty tables.
    QCOMPARE(study.Buys.Trades, int(trades.filter(QRegularExpression(QStringLiteral("^B"))).size()));
    QCOMPARE(study.Sells.Trades, int(trades.filter(QRegularExpression(QStringLiteral("^S"))).size()));

    // The report view writes the same tables under the header of the seat window's grids.
    TStringGrid top, bottom;
    // Each grid starts from ClearGrid's state; ShowGrid22 must replace it with the header row and
    // the horizon rows compared below.
    ClearGrid(top, 1, 0);
    ClearGrid(bottom, 1, 0);
    ShowGrid22(Stock, Year, seat, top, bottom);
    const QString header = QStringLiteral("持有周期|样本数|平均涨幅|中位涨幅|上涨概率|最大有利波动|最大不利波动");
    QCOMPARE(GridRows(top), QStringList{header} + buys);
    QCOMPARE(GridRows(bottom), QStringList{header} + sells);
}

// Several stocks, trades in a mixed order of stocks and sides, with and without bars after them: the
// table is what a plain computation gives, trade after trade in file order.
void TestSeatStudy::matchesAPlainReference()
{
    TFixture fx;
    // A fixed seed makes the stocks, closes and trades the same on every run, so a failure can be
    // repeated.
    QRandomGenerator random(42);
    const QStringList codes{"600000", "600001", "000001", "000002", "300001", "600002"};
    // Holds one vector per code, empty for the stock without a file, so it can be indexed by the
    // stock id the records carry.
    std::vector<std::vector<TDayBar>> bars;
    for (const QString &code : codes) {
        fx.AddStock(code, QStringLiteral("股票"));
        std::vector<qint32> closes;
        const int n = code == u"600002" ? 0 : 10 + random.bounded(40); // the last stock has no bar file
        for (int i = 0; i < n; ++i)
            closes.push_back(i == 7 ? 0 : 8000 + random.bounded(4000)); // one zero close in each
        bars.push_back(BarsFrom(Monday, closes));
        if (n > 0)
            fx.WriteBars(code, bars.back());
    }
    const int seat = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddSeat(QStringLiteral("乙营业部"));
    for (int t = 0; t < 400; ++t) {
        const int c = random.bounded(int(codes.size()));
        const int side = random.bounded(3); // buy, sell, equal
        // Dates run from 5 days before Monday to 74 days after it. 31 + 29 + 14 days on is
        // 2024-03-15, the end of Year, so every record lies in the window.
        const qint32 date = DateToInt(Monday.addDays(random.bounded(80) - 5));
        // 20/10 is a net buy, 10/20 a net sell and 20/20 equal amounts. About one record in five
        // goes to seat id 1 instead, and the study must leave those out.
        fx.AddRecord(c, random.bounded(5) ? seat : 1, side == 1 ? 10.0 : 20.0, side == 0 ? 10.0 : 20.0, date);
    }
    fx.Load();
    const TSeatStudy study = SeatStudy(Stock, Year, seat);

    for (int side = 0; side < 2; ++side) {
        QStringList expected;
        for (int h : StudyHorizons) {
            std::vector<double> r, best, worst;
            for (const TLhbRecord &rec : fx.Records) {
                // Only the chosen seat's records with a strict net on the current side count;
                // equal amounts drop out of both sides.
                if (rec.yId != seat || (side == 0 ? !(rec.Buy > rec.Sell) : !(rec.Sell > rec.Buy)))
                    continue;
                const std::vector<TDayBar> &b = bars[size_t(rec.cId)];
                if (b.empty())
                    continue;
                size_t i0 = 0; // the bar of the date, or of the latest earlier one, or the first
                while (i0 + 1 < b.size() && b[i0 + 1].Date <= rec.Date)
                    ++i0;
                // Skips a zero close, which gives no return, and a trade with fewer than h bars
                // after its own.
                if (b[i0].Close <= 0 || i0 + size_t(h) >= b.size())
                    continue;
                const double c0 = b[i0].Close;
                // hi and lo start beyond any real return, so the first step sets both.
                double hi = -1e300, lo = 1e300, last = 0;
                for (int k = 1; k <= h; ++k) {
                    // The return is signed by side: with c0 = 10000 and a close of 9800, a buy
                    // gets -2.0 and a sell +2.0.
                    last = (side ? -1 : 1) * ((b[i0 + size_t(k)].Close - c0) * 100.0 / c0);
                    hi = std::max(hi, last);
                    lo = std::min(lo, last);
                }
                r.push_back(last);
                best.push_back(hi);
                worst.push_back(lo);
            }
            // snprintf with %.2f breaks exact binary ties to the even digit, the rule StudyFigure
            // keeps in figureText.
            const auto fmt = [](double v) {
                char text[64];
                std::snprintf(text, sizeof text, "%.2f", v);
                return QString::fromLatin1(text);
            };
            const auto mean = [](const std::vector<double> &v) {
                double sum = 0;
                for (double x : v)
                    sum += x;
                return sum / double(v.size());
            };
            if (r.empty()) {
                expected << QStringLiteral("%1|0|-|-|-|-|-").arg(h);
                continue;
            }
            std::vector<double> sorted = r;
            std::sort(sorted.begin(), sorted.end());
            const size_t n = sorted.size();
            // An odd sample takes its middle value, an even one the mean of the two middle values.
            const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
            const double rises = double(std::count_if(r.begin(), r.end(), [](double x) { return x > 0; }));
            expected << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(h)
                            .arg(n)
                            .arg(fmt(mean(r)), fmt(median), fmt(rises * 100 / double(n)), fmt(mean(best)),
                                 fmt(mean(worst)))
                            .replace(QStringLiteral("-0.00"), QStringLiteral("0.00"));
        }
        QCOMPARE(StudyRows(side ? study.Sells : study.Buys), expected);
    }
    // Guards against a draw so thin that only empty rows would be compared: more than 20 buys one
    // bar on and more than 5 sells twenty bars on.
    QVERIFY(study.Buys.Horizons[0].Sample > 20);
    QVERIFY(study.Sells.Horizons[5].Sample > 5);
}

// Only the seat's records of the window count, and of them only those whose stock is in the code table
// and whose amounts are numbers.
void TestSeatStudy::windowAndTables()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int seat = fx.AddSeat(QStringLiteral("甲营业部"));
    const int other = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddRecord(s, seat, 200, 100, Ymd(2024, 3, 15));  // the end date: counted
    fx.AddRecord(s, seat, 200, 100, Ymd(2024, 3, 8));   // exactly N = 7 days back: counted
    fx.AddRecord(s, seat, 200, 100, Ymd(2024, 3, 7));   // N + 1 days back
    fx.AddRecord(s, seat, 200, 100, Ymd(2024, 3, 16));  // after the end date
    fx.AddRecord(s, other, 200, 100, Ymd(2024, 3, 14)); // another seat
    fx.AddRecord(7, seat, 200, 100, Ymd(2024, 3, 14));  // a stock outside the code table
    // -1 is no stock of the code table, so this net sell must not reach the sell count.
    fx.AddRecord(-1, seat, 100, 200, Ymd(2024, 3, 14));
    // NaN or infinite amounts make a record count on neither side.
    fx.AddRecord(s, seat, std::numeric_limits<double>::quiet_NaN(), 100, Ymd(2024, 3, 14));
    fx.AddRecord(s, seat, 100, std::numeric_limits<double>::infinity(), Ymd(2024, 3, 14));
    fx.AddRecord(s, seat, 100, 300, Ymd(2024, 3, 12)); // a sell: counted
    // Bars from Friday 2024-03-01 to Friday 2024-03-15, the last one at 12000.
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 3, 1), {10000, 10000, 10000, 10000, 10000, 10000,
                                                                         10000, 10000, 10000, 10000, 12000}));
    fx.Load();
    // A 7-day window ending 2024-03-15 covers 03-08 through 03-15, both ends included.
    const TSeatStudy study = SeatStudy(Stock, TViewParams{QDate(2024, 3, 15), 7}, seat);
    QCOMPARE(study.Buys.Trades, 2);
    QCOMPARE(study.Sells.Trades, 1);
    // Of the buys only the one of 2024-03-08 has bars after it; the sell of 2024-03-12 has three.
    QCOMPARE(study.Buys.Horizons[0].Sample, 1);
    QCOMPARE(study.Sells.Horizons[2].Sample, 1);
    // The sell of 03-12 sits on bar 7 at 10000. Three bars on, the close is 12000, a rise of 20 %
    // that the sell side shows as -20.
    QCOMPARE(study.Sells.Horizons[2].Mean, -20.0);
}

// The average path and its quartiles over the returns -2, 0, 1 and 5 one bar after four buys.
void TestSeatStudy::pathAndSuccess()
{
    TFixture fx;
    // Buys on bars 0, 2, 4 and 6 (2024-01-09 comes after the weekend). One bar on, they give 10000
    // to 9800 = -2, 10000 to 10000 = 0, 10000 to 10100 = +1 and 10000 to 10500 = +5.
    const int seat = LoadTrades(fx, {10000, 9800, 10000, 10000, 10000, 10100, 10000, 10500},
                                {"B 2024-01-01", "B 2024-01-03", "B 2024-01-05", "B 2024-01-09"});
    // Options {1, 1.0} make a success a move of at least 1 % in the trade's favour one bar after
    // it.
    const TSeatStudy study = SeatStudy(Stock, Year, seat, {1, 1.0});
    const TPathPoint &one = study.Buys.Path[0];
    QCOMPARE(one.Bars, 1);
    QCOMPARE(one.Sample, 4);
    QCOMPARE(one.Mean, 1.0);
    QCOMPARE(one.P25, -0.5); // rank 0.75 between -2 and 0
    QCOMPARE(one.P75, 2.0);  // rank 2.25 between 1 and 5
    // The median is the value at rank 1.5, halfway between 0 and 1.
    QCOMPARE(study.Buys.Horizons[0].Median, 0.5);
    QCOMPARE(study.Buys.Horizons[0].RiseShare, 50.0);
    // Path holds StudyPathBars points, point k - 1 for k bars after the trade.
    for (int k = 1; k <= StudyPathBars; ++k)
        QCOMPARE(study.Buys.Path[size_t(k - 1)].Bars, k);
    // At the last path point none of the four buys has that many bars left in the eight-bar file,
    // so its sample is 0.
    QCOMPARE(study.Buys.Path[StudyPathBars - 1].Sample, 0);
    // Up 1 % or more one bar later: the returns 1 and 5.
    QCOMPARE(study.Buys.SuccessSample, 4);
    QCOMPARE(study.Buys.Successes, 2);
    QCOMPARE(study.Buys.SuccessRate, 50.0);
    // With no sells, an empty success sample gives a rate of 0 instead of a division.
    QCOMPARE(study.Sells.SuccessSample, 0);
    QCOMPARE(study.Sells.SuccessRate, 0.0);
}

void TestSeatStudy::successOptions_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("successes");
    // A buy and a sell of the same day; the close moves 10000, 9500, 10500, 10600, 10000, 9000.
    QTest::newRow("default: 5 bars, 5 %") << 5 << 5.0 << 2 << 1; // the sell: down 10 %
    QTest::newRow("one bar, 5 %: the sell's fall of exactly 5 % counts") << 1 << 5.0 << 2 << 1;
    QTest::newRow("two bars, 5 %: the buy's rise of 5 %") << 2 << 5.0 << 2 << 1;
    QTest::newRow("three bars, 6 %") << 3 << 6.0 << 2 << 1;
    // The buy reaches +6 % at bar 3 (10600), below 6.5 %, and the sell is at -6 % there.
    QTest::newRow("three bars, 6.5 %") << 3 << 6.5 << 2 << 0;
    QTest::newRow("bars below 1 count as 1") << 0 << 5.0 << 2 << 1;
    // 99 is taken as the largest bar count, 20; no trade has a bar that far in six bars, so
    // nothing is sampled.
    QTest::newRow("beyond the path: 20 bars") << 99 << 5.0 << 0 << 0;
}

void TestSeatStudy::successOptions()
{
    QFETCH(int, bars);
    QFETCH(double, percent);
    QFETCH(int, sample);
    QFETCH(int, successes);
    QCOMPARE(TStudyOptions().SuccessBars, 5);
    QCOMPARE(TStudyOptions().SuccessPercent, 5.0);
    TFixture fx;
    const int seat = LoadTrades(fx, {10000, 9500, 10500, 10600, 10000, 9000}, {"B 2024-01-01", "S 2024-01-01"});
    // Both trades sit on bar 0, so the two sides see the same closes with opposite signs.
    const TSeatStudy study = SeatStudy(Stock, Year, seat, {bars, percent});
    QCOMPARE(study.Buys.SuccessSample + study.Sells.SuccessSample, sample);
    QCOMPARE(study.Buys.Successes + study.Sells.Successes, successes);
    // The options change nothing in the table.
    QCOMPARE(StudyRows(study.Buys), StudyRows(SeatStudy(Stock, Year, seat).Buys));
}

void TestSeatStudy::storedOptions_data()
{
    QTest::addColumn<QString>("stored"); // the JSON of run.lhb.study, empty: none
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("percent");
    QTest::newRow("none: the defaults") << "" << 5 << 5.0;
    QTest::newRow("as stored") << R"({"bars":3,"percent":2.5})" << 3 << 2.5;
    QTest::newRow("whole bars written as a fraction") << R"({"bars":10.0,"percent":0})" << 10 << 0.0;
    QTest::newRow("a fraction of a bar is cut off") << R"({"bars":7.9,"percent":5})" << 7 << 5.0;
    // Bars are held between 1 and 20 and the percent between 0 and 100; a number out of range goes
    // to the nearest bound.
    QTest::newRow("beyond the bounds: the nearest bound") << R"({"bars":99,"percent":-3})" << 20 << 0.0;
    QTest::newRow("below one bar, above 100 %") << R"({"bars":0,"percent":1e300})" << 1 << 100.0;
    // A value of the wrong JSON type falls back to its default, a number written as text included.
    QTest::newRow("texts and other values: the defaults") << R"({"bars":"3","percent":[1]})" << 5 << 5.0;
    QTest::newRow("not an object") << R"(12)" << 5 << 5.0;
}

void TestSeatStudy::storedOptions()
{
    QFETCH(QString, stored);
    QFETCH(int, bars);
    QFETCH(double, percent);
    TMVJson json;
    // An empty text stores nothing under the key, so StoredStudyOptions finds no entry.
    if (!stored.isEmpty())
        json.Put(QStringLiteral("run.lhb.study"), JsonValue::parse(stored.toStdString()));
    const TStudyOptions o = StoredStudyOptions(json);
    QCOMPARE(o.SuccessBars, bars);
    QCOMPARE(o.SuccessPercent, percent);
    // What is stored reads back the same.
    TMVJson again;
    // Writing the read options to a fresh store and reading them again must give the same clamped
    // values.
    StoreStudyOptions(again, o);
    QCOMPARE(StoredStudyOptions(again).SuccessBars, bars);
    QCOMPARE(StoredStudyOptions(again).SuccessPercent, percent);
}

void TestSeatStudy::unknownSeat()
{
    TFixture fx;
    LoadTrades(fx, {10000, 10100}, {"B 2024-01-01"});
    // None of these ids is the seat that traded in the fixture, so both sides must count no trade.
    for (int yId : {-1, 1, 1000}) {
        const TSeatStudy study = SeatStudy(Stock, Year, yId);
        QCOMPARE(study.Buys.Trades + study.Sells.Trades, 0);
        TStringGrid top, bottom;
        ClearGrid(top, 1, 0);
        ClearGrid(bottom, 1, 0);
        ShowGrid22(Stock, Year, yId, top, bottom);
        // For a seat without trades ShowGrid22 leaves both grids as ClearGrid set them.
        QCOMPARE(top.ColCount(), 1);
        QCOMPARE(top.Cell(0, 0), QString());
        QCOMPARE(bottom.Cell(0, 0), QString());
    }
}

void TestSeatStudy::figureText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 4.125 and 4.375 are exact in binary, so their ties are broken to the even digits 2 and 8.
    QTest::newRow("tie to even, down") << 4.125 << "4.12";
    QTest::newRow("tie to even, up") << 4.375 << "4.38";
    // nextafter gives the closest double above 4.125, which is no longer a tie and rounds up.
    QTest::newRow("just above a tie") << std::nextafter(4.125, 5.0) << "4.13";
    QTest::newRow("0.015 is below the tie in binary") << 0.015 << "0.01";
    QTest::newRow("negative") << -2.5 << "-2.50";
    // A negative zero and values rounding to zero from below show no minus sign.
    QTest::newRow("negative zero") << -0.0 << "0.00";
    QTest::newRow("rounds to zero from below") << -0.004 << "0.00";
    QTest::newRow("large") << 123456789.125 << "123456789.12";
}

void TestSeatStudy::figureText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(StudyFigure(value), text);
}

void TestSeatStudy::orderStatistics_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("distinct"); // values drawn from this many; 0: all different
    QTest::addColumn<double>("spread");
    QTest::newRow("one value") << 1 << 0 << 1.0;
    QTest::newRow("two values") << 2 << 0 << 1.0;
    QTest::newRow("small, sorted whole") << 1000 << 0 << 100.0;
    QTest::newRow("large, all different") << 100000 << 0 << 100.0;
    QTest::newRow("large, many equal") << 100000 << 7 << 100.0;
    QTest::newRow("large, all equal") << 50000 << 1 << 100.0;
    QTest::newRow("large, a huge outlier") << 50000 << 0 << 1e300;
    // 1e-310 is below the smallest normal double, so every value is subnormal.
    QTest::newRow("large, a tiny spread") << 50000 << 0 << 1e-310;
}

// The bucketed selection gives the values a full sort puts at the ranks, the median of an even sample
// is the mean of the middle two.
void TestSeatStudy::orderStatistics()
{
    QFETCH(int, size);
    QFETCH(int, distinct);
    QFETCH(double, spread);
    QRandomGenerator random(size + distinct);
    std::vector<double> values;
    for (int i = 0; i < size; ++i) {
        // With distinct > 0 each value is k / distinct for some k below distinct, so many repeat;
        // otherwise they are uniform in [0, 1).
        const double u = distinct > 0 ? double(random.bounded(distinct)) / distinct : random.generateDouble();
        // The shift by 0.3 puts about 30 % of the values below zero; in the outlier case every
        // value but the first uses a spread of 100.
        values.push_back((u - 0.3) * (spread == 1e300 && i > 0 ? 100.0 : spread));
    }
    if (spread == 1e300)
        values[0] = 1e300;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = values.size();
    // The ranks come in no order and include n / 2 twice, so the results must follow the order
    // asked; for n = 1 all six ranks are 0.
    const std::vector<std::size_t> ranks{0, n / 4, n / 2, n - 1, n / 2, 3 * n / 4};
    // work is reset from values before each later call, so every call starts from the same
    // unsorted data whatever the previous one left there.
    std::vector<double> work = values;
    const std::vector<double> got = ValuesAtRanks(work, ranks);
    for (std::size_t i = 0; i < ranks.size(); ++i)
        QCOMPARE(got[i], sorted[ranks[i]]);
    work = values;
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    QCOMPARE(Median(work), median);
    work = values;
    QCOMPARE(Quartiles(work).Median, median);
}

void TestSeatStudy::percentiles()
{
    std::vector<double> v{5, -2, 1, 0};
    // Interpolation at rank p × (n - 1) over the sorted -2, 0, 1, 5: p = 0.25 gives rank 0.75 and
    // -2 + 0.75 × 2 = -0.5; p = 0.75 gives rank 2.25 and 1 + 0.25 × 4 = 2.
    const std::vector<double> p = Percentiles(v, {0.0, 0.25, 0.5, 0.75, 1.0});
    QCOMPARE(p, (std::vector<double>{-2, -0.5, 0.5, 2, 5}));
    std::vector<double> one{3.5};
    // A single value is every quartile.
    const TQuartiles q = Quartiles(one);
    QCOMPARE(q.P25, 3.5);
    QCOMPARE(q.Median, 3.5);
    QCOMPARE(q.P75, 3.5);
}

void TestSeatStudy::chartBars_data()
{
    QTest::addColumn<int>("bars");   // weekday bars from Monday 2024-01-01
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("firstShown"); // index in the file of the first bar shown
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("periodFirst");
    QTest::addColumn<int>("periodLast");
    // 60 bars: 2024-01-01 (bar 0) to 2024-03-22 (bar 59); 2024-02-08 is bar 28, 2024-02-15 bar 33.
    QTest::newRow("margins on both sides") << 60 << QDate(2024, 2, 15) << 7 << 8 << 46 << 20 << 25;
    // The period 01-03 to 01-10 covers bars 2 to 7. The shown bars start at bar 0, only two before
    // it, and end at bar 27.
    QTest::newRow("the margin before is cut at the first bar") << 60 << QDate(2024, 1, 10) << 7 << 0 << 28 << 2 << 7;
    // The period 03-17 to 03-20 covers bars 55 to 57; bars 35 to 59 leave only two after it.
    QTest::newRow("the margin after is cut at the last bar") << 60 << QDate(2024, 3, 20) << 3 << 35 << 25 << 20 << 22;
    // 02-17 and 02-18 are a weekend. Bars 15 to 34 and 35 to 54 surround an empty period, marked
    // by PeriodFirst 20 above PeriodLast 19.
    QTest::newRow("a weekend without bars") << 60 << QDate(2024, 2, 18) << 1 << 15 << 40 << 20 << 19;
    // Past the last bar only the final twenty bars show, with the empty period after them.
    QTest::newRow("a period after the last bar") << 60 << QDate(2024, 6, 3) << 7 << 40 << 20 << 20 << 19;
    // Before bar 0 the first twenty bars show, and the empty period sits at 0 to -1.
    QTest::newRow("a period before the first bar") << 60 << QDate(2023, 12, 1) << 7 << 0 << 20 << 0 << -1;
}

void TestSeatStudy::chartBars()
{
    QFETCH(int, bars);
    QFETCH(QDate, end);
    QFETCH(int, days);
    QFETCH(int, firstShown);
    QFETCH(int, shown);
    QFETCH(int, periodFirst);
    QFETCH(int, periodLast);
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddSeat(QStringLiteral("甲营业部"));
    std::vector<qint32> closes;
    for (int i = 0; i < bars; ++i)
        closes.push_back(10000 + i);
    const std::vector<TDayBar> file = BarsFrom(Monday, closes);
    fx.WriteBars(QStringLiteral("600000"), file);
    fx.Load();
    const TStockChart chart = StockChart(Stock, TViewParams{end, days}, s);
    QCOMPARE(int(chart.Bars.size()), shown);
    QCOMPARE(chart.Bars.front().Date, file[size_t(firstShown)].Date);
    QCOMPARE(chart.Bars.front().Close, 10000 + firstShown);
    QCOMPARE(chart.PeriodFirst, periodFirst);
    QCOMPARE(chart.PeriodLast, periodLast);
    // Every bar in the period lies in it, and the bars around it do not.
    const qint32 from = DateToInt(end.addDays(-days)), to = DateToInt(end);
    for (int i = 0; i < shown; ++i) {
        const bool inside = chart.Bars[size_t(i)].Date >= from && chart.Bars[size_t(i)].Date <= to;
        QCOMPARE(inside, i >= periodFirst && i <= periodLast);
    }
    // FirstDate and LastDate cover both the shown bars and the period, whichever reaches further.
    QCOMPARE(chart.FirstDate, std::min(from, chart.Bars.front().Date));
    QCOMPARE(chart.LastDate, std::max(to, chart.Bars.back().Date));
}

// The listing days within the dates shown, with the seats' net buying summed per day, and the chosen
// seat's own trades.
void TestSeatStudy::chartListings()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int other = fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    const int a = fx.AddSeat(QStringLiteral("甲营业部"));
    const int b = fx.AddSeat(QStringLiteral("乙营业部"));
    fx.AddRecord(s, a, 300.5, 100.0, Ymd(2024, 2, 14));
    fx.AddRecord(s, b, 50.0, 400.0, Ymd(2024, 2, 14));
    fx.AddRecord(other, a, 999.0, 0.0, Ymd(2024, 2, 14)); // another stock
    fx.AddRecord(s, b, 10.0, 0.0, Ymd(2024, 1, 12));       // in the margin before the period
    fx.AddRecord(s, a, 0.0, 20.0, Ymd(2024, 2, 9));
    fx.AddRecord(s, a, 70.0, 0.0, Ymd(2023, 12, 1));       // before every bar shown
    fx.AddRecord(s, a, 1.0, 0.0, Ymd(2024, 2, 30));        // no date
    fx.AddRecord(s, a, std::numeric_limits<double>::quiet_NaN(), 0.0, Ymd(2024, 2, 9));
    fx.AddRecord(9, a, 1.0, 0.0, Ymd(2024, 2, 9));         // a stock outside the table
    std::vector<qint32> closes(60, 10000);
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(Monday, closes));
    fx.Load();
    // The shown bars begin twenty before bar 28, at bar 8 (2024-01-11). So 01-12 is inside and
    // 2023-12-01 is not.
    const TViewParams params{QDate(2024, 2, 15), 7};
    const TStockChart chart = StockChart(Stock, params, s, a);
    // Three listing days in date order. The NaN, invalid-date, other-stock and unknown-stock
    // records add none, so 02-09 holds only the sell of 20.
    QCOMPARE(int(chart.Listings.size()), 3);
    QCOMPARE(chart.Listings[0].Date, Ymd(2024, 1, 12));
    QCOMPARE(chart.Listings[0].Net, 10.0);
    QCOMPARE(chart.Listings[1].Date, Ymd(2024, 2, 9));
    QCOMPARE(chart.Listings[1].Net, -20.0);
    QCOMPARE(chart.Listings[2].Date, Ymd(2024, 2, 14));
    // All seats of the day are summed: 300.5 - 100 + 50 - 400 = -149.5.
    QCOMPARE(chart.Listings[2].Net, 300.5 - 100.0 + 50.0 - 400.0);
    QCOMPARE(chart.Listings[2].Buy, 350.5);
    QCOMPARE(chart.Listings[2].Sell, 500.0);
    // Seat a's own records of this stock within the shown dates, 02-14 before 02-09 as written;
    // its NaN and out-of-range records are left out.
    QCOMPARE(int(chart.SeatTrades.size()), 2); // file order
    QCOMPARE(chart.SeatTrades[0].Date, Ymd(2024, 2, 14));
    QCOMPARE(chart.SeatTrades[0].Buy, 300.5);
    QCOMPARE(chart.SeatTrades[1].Date, Ymd(2024, 2, 9));
    QCOMPARE(chart.SeatTrades[1].Sell, 20.0);
    // No seat, or a seat without records, gives no seat trades; a stock outside the table gives no
    // bars, and -1 gives no listings.
    QVERIFY(StockChart(Stock, params, s).SeatTrades.empty());
    QVERIFY(StockChart(Stock, params, s, 77).SeatTrades.empty());
    QVERIFY(StockChart(Stock, params, 9).Bars.empty());
    QVERIFY(StockChart(Stock, params, -1).Listings.empty());
}

void TestSeatStudy::chartWithoutBars()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int a = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, a, 300.0, 100.0, Ymd(2024, 2, 14));
    fx.AddRecord(s, a, 300.0, 100.0, Ymd(2024, 2, 1)); // before the period
    fx.Load();
    // Without bars there is no margin, so the dates shown are the period alone, 2024-02-08 to
    // 2024-02-15.
    const TStockChart chart = StockChart(Stock, TViewParams{QDate(2024, 2, 15), 7}, s, a);
    QVERIFY(chart.Bars.empty());
    QVERIFY(chart.PeriodFirst > chart.PeriodLast);
    QCOMPARE(chart.FirstDate, Ymd(2024, 2, 8));
    QCOMPARE(chart.LastDate, Ymd(2024, 2, 15));
    // Only the record of 02-14 lies in the period, giving 300 - 100 = 200; the one of 02-01 falls
    // outside.
    QCOMPARE(int(chart.Listings.size()), 1);
    QCOMPARE(chart.Listings[0].Net, 200.0);
    QCOMPARE(int(chart.SeatTrades.size()), 1);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the moc include supplies the code
// that Q_OBJECT needs for the slots.
QTEST_GUILESS_MAIN(TestSeatStudy)
#include "tst_seatstudy.moc"
