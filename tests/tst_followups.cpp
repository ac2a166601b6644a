// The follow-up tests of the leading seats and the seat filter: gathered in the scan and answered stock by
// stock, they give what one bar lookup per record gives; a bar file replaced between two computations is
// read anew; and the gauge runs once over the whole computation, follow-up tests included.
#include "Fixture.h"

#include "app/Json.h"
#include "data/BarCache.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "views/LeadingSeats.h"
#include "views/Progress.h"
#include "views/SeatFilter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

const QDate End(2024, 6, 28);

// The bar a lookup by date finds, written out plainly: a scan from the first bar of the file's bytes.
qint32 CloseOf(const QByteArray &file, qint32 date, int offset)
{
    const qint64 n = file.size() / 40;
    if (n <= 0)
        return 0;
    qint64 i = 0;
    for (qint64 j = 0; j < n; ++j) {
        qint32 d;
        std::memcpy(&d, file.constData() + j * 40, 4);
        if (d > date)
            break;
        i = j;
    }
    i = qBound<qint64>(0, i + offset, n - 1);
    qint32 close;
    std::memcpy(&close, file.constData() + i * 40 + 16, 4);
    return close;
}

struct TSeatFigures
{
    int count = 0, successes = 0;
    bool operator==(const TSeatFigures &o) const { return count == o.count && successes == o.successes; }
};

// Seat name to count and successes, as the grid of view 2 (flavours 1 and 2) or 6 (figure sets 2.3, 2.4) shows.
std::map<QString, TSeatFigures> Figures(const TStringGrid &grid)
{
    std::map<QString, TSeatFigures> out;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (!grid.Cell(1, r).isEmpty())
            out[grid.Cell(1, r)] = TSeatFigures{grid.Cell(2, r).toInt(), grid.Cell(3, r).toInt()};
    return out;
}

TStringGrid FreshGrid()
{
    TStringGrid grid;
    ClearGrid(grid, 1, 0);
    return grid;
}

JsonValue Scheme(int figureSet)
{
    JsonValue s = JsonValue::parse(R"({"1":{"5":true,"6":20240101,"7":20240628},"2":{"0":true},"3":{}})");
    s["2"][std::to_string(figureSet)] = true;
    return s;
}

} // namespace

class TestFollowUps : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOneLookupPerRecord_data();
    void sameAsOneLookupPerRecord();
    void barFileReplacedBetweenComputations();
    void gaugeCoversTheWholeComputation_data();
    void gaugeCoversTheWholeComputation();
    void progressPassesEachPercentOnce_data();
    void progressPassesEachPercentOnce();
};

void TestFollowUps::sameAsOneLookupPerRecord_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Records in no order, several seats on a stock's day, days without bars, bar files sorted, out of
// order, empty, cut mid-bar, missing and too large: every seat's count and successes as a lookup of
// the two bars of each record gives them.
void TestFollowUps::sameAsOneLookupPerRecord()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    TFixture fx;
    const int nStock = 14, nSeat = 9;
    std::vector<QByteArray> files(nStock);
    for (int c = 0; c < nStock; ++c) {
        const QString code = QStringLiteral("60%1").arg(c, 4, 10, QChar(u'0'));
        fx.AddStock(code, QStringLiteral("某股"));
        std::vector<qint32> closes;
        for (int k = 0; k < 140; ++k)
            closes.push_back(10000 + int(rng.bounded(3000)) - 1500);
        std::vector<TDayBar> bars = BarsFrom(QDate(2024, 1, 2), closes);
        QByteArray bytes = RecordBytes(bars);
        switch (c % 7) {
        case 1: std::swap(bars[30], bars[90]); bytes = RecordBytes(bars); break; // dates out of order
        case 2: bytes.clear(); break;                                             // an empty file
        case 3: bytes.chop(17); break;                                            // the last bar cut
        default: break;
        }
        if (c % 7 == 4)
            continue; // no bar file
        fx.WriteBars(code, {});
        const QString path = NativePath((TStock::MarketOf(code) == u"sh" ? Json.S(QStringLiteral("data.sh.day"))
                                                                           : Json.S(QStringLiteral("data.sz.day")))
                                        + code + QStringLiteral(".day"));
        if (c % 7 == 5) {
            QFile f(path); // larger than any real bar file: no bars
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(MaxBarFileBytes + 40));
            continue;
        }
        QVERIFY(WriteBytes(path, bytes));
        if (c % 2)
            QVERIFY(SetModified(path, 3600, 0)); // some kept by the cache, some read at each lookup
        files[size_t(c)] = bytes;
    }
    for (int y = 0; y < nSeat; ++y)
        fx.AddSeat(QStringLiteral("营业部%1").arg(y));
    for (int i = 0; i < 700; ++i) {
        const double buy = double(rng.bounded(5)) * 100.0, sell = double(rng.bounded(5)) * 100.0;
        fx.AddRecord(int(rng.bounded(nStock)), int(rng.bounded(nSeat)), buy, sell,
                     DateToInt(End.addDays(-qint64(rng.bounded(150)))));
    }
    fx.Load();

    std::map<QString, TSeatFigures> buys, sells, allSells;
    for (const TLhbRecord &r : fx.Records) {
        const QByteArray &file = files[size_t(r.cId)];
        const qint32 c0 = CloseOf(file, r.Date, 0), c5 = CloseOf(file, r.Date, 5);
        const QString seat = Stock.YybName(r.yId);
        if (r.Buy > r.Sell) {
            ++buys[seat].count;
            buys[seat].successes += 100LL * c5 >= 105LL * c0;
        }
        if (r.Sell > r.Buy) {
            ++sells[seat].count;
            sells[seat].successes += 100LL * c5 <= 95LL * c0;
        }
        if (r.Buy <= r.Sell) { // the seat filter counts equal amounts as a sell
            ++allSells[seat].count;
            allSells[seat].successes += 100LL * c5 <= 95LL * c0;
        }
    }
    for (int pass = 0; pass < 2; ++pass) { // the second pass finds some files in the cache
        TStringGrid g1 = FreshGrid(), g2 = FreshGrid(), g6b = FreshGrid(), g6s = FreshGrid();
        ShowGrid2(Stock, TViewParams{End, 365}, 1, g1);
        ShowGrid2(Stock, TViewParams{End, 365}, 2, g2);
        ShowGrid6(Stock, Scheme(3), {}, End, g6b);
        ShowGrid6(Stock, Scheme(4), {}, End, g6s);
        QVERIFY(Figures(g1) == buys);
        QVERIFY(Figures(g2) == sells);
        QVERIFY(Figures(g6b).size() == size_t(nSeat)); // every seat listed; those without buys show zeros
        for (const auto &[seat, f] : buys)
            QVERIFY(Figures(g6b)[seat] == f);
        for (const auto &[seat, f] : allSells)
            QVERIFY(Figures(g6s)[seat] == f);
    }
}

void TestFollowUps::barFileReplacedBetweenComputations()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("甲营业部"));
    fx.AddRecord(s, y, 300.0, 100.0, Ymd(2024, 6, 3));
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 6, 3), {20000, 1, 1, 1, 1, 20000, 1}));
    fx.Load();
    const QString path = Stock.BarFileName(QStringLiteral("600000"));
    QVERIFY(SetModified(path, 3600, 0)); // an old file: the cache keeps it
    auto successes = [] {
        TStringGrid grid = FreshGrid();
        ShowGrid2(Stock, TViewParams{End, 60}, 1, grid);
        return grid.Cell(3, 1);
    };
    QCOMPARE(successes(), QStringLiteral("0"));
    const qint64 hits = TBarCache::Instance().Hits();
    QCOMPARE(successes(), QStringLiteral("0"));
    QCOMPARE(TBarCache::Instance().Hits(), hits + 1); // unchanged: not read again

    // The download program replaces a file under a new name: the same size and an old time.
    const QString fresh = path + QStringLiteral(".part");
    QVERIFY(WriteBytes(fresh, RecordBytes(BarsFrom(QDate(2024, 6, 3), {20000, 1, 1, 1, 1, 21000, 1}))));
    QVERIFY(SetModified(fresh, 3600, 0));
    QVERIFY(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
    QCOMPARE(successes(), QStringLiteral("1"));
}

void TestFollowUps::gaugeCoversTheWholeComputation_data()
{
    QTest::addColumn<int>("view"); // 2 or 6
    QTest::addColumn<int>("variant"); // flavour of view 2, figure set of view 6
    QTest::newRow("view 2, strong seats") << 2 << 1;
    QTest::newRow("view 2, risk-avoiding seats") << 2 << 2;
    QTest::newRow("view 6, buy successes") << 6 << 3;
}

// The scan, the follow-up tests and the rows each move the gauge in turn, from 0 to the end, a hundred
// calls at most; the follow-up tests, the long part, move it through most of its length.
void TestFollowUps::gaugeCoversTheWholeComputation()
{
    QFETCH(int, view);
    QFETCH(int, variant);
    TFixture fx;
    const int nStock = 400;
    for (int c = 0; c < nStock; ++c) {
        const QString code = QStringLiteral("60%1").arg(c, 4, 10, QChar(u'0'));
        fx.AddStock(code, QStringLiteral("某股"));
        fx.WriteBars(code, BarsFrom(QDate(2024, 5, 1), std::vector<qint32>(40, 1000 + c)));
    }
    for (int y = 0; y < 50; ++y)
        fx.AddSeat(QStringLiteral("营业部%1").arg(y));
    for (int i = 0; i < 4000; ++i)
        fx.AddRecord(i % nStock, i % 50, i % 3 ? 500.0 : 100.0, i % 3 ? 100.0 : 500.0, Ymd(2024, 6, 3 + i % 20));
    fx.Load();
    QList<int> positions;
    bool rangeKept = true;
    TProgress gauge([&](int min, int max, int pos) {
        rangeKept = rangeKept && min == 0 && max == TProgress::Whole;
        positions << pos;
    });
    TStringGrid grid = FreshGrid();
    if (view == 2)
        ShowGrid2(Stock, TViewParams{End, 60}, variant, grid, gauge);
    else
        ShowGrid6(Stock, Scheme(variant), {}, End, grid, gauge);
    QVERIFY(grid.RowCount() > 2);
    QVERIFY(rangeKept);
    QVERIFY2(positions.size() <= 102, qPrintable(QString::number(positions.size())));
    QCOMPARE(positions.last(), TProgress::Whole); // the end: the gauge goes
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    int duringTests = 0;
    for (int p : positions)
        duringTests += p > 250 && p <= 950 ? 1 : 0;
    QVERIFY2(duringTests >= 60, qPrintable(QString::number(duringTests))); // a step every percent or so
}

void TestFollowUps::progressPassesEachPercentOnce_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 5; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Loops of any range, going forward, jumping back, changing range and stretch: the listener hears
// exactly the calls whose whole percentage differs from the last it heard, as a division per call tells.
void TestFollowUps::progressPassesEachPercentOnce()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    QList<QList<int>> heard, expected;
    TProgress progress([&](int min, int max, int pos) { heard.append({min, max, pos}); });
    int last = -1;
    bool stretched = false;
    int from = 0, to = 0;
    for (int loop = 0; loop < 60; ++loop) {
        if (rng.bounded(3) == 0) {
            stretched = rng.bounded(2) == 0;
            from = int(rng.bounded(900));
            to = from + int(rng.bounded(1001 - from));
            if (stretched)
                progress.Stretch(from, to);
            else
                progress.Unstretch();
        }
        const int min = int(rng.bounded(2)) ? 0 : int(rng.bounded(100)) - 50;
        const int max = min + int(rng.bounded(5)) * int(rng.bounded(3000)) - 1;
        int pos = min - int(rng.bounded(3));
        for (int step = 0; step < 400; ++step) {
            pos += int(rng.bounded(20)) - (rng.bounded(10) == 0 ? 15 : 0);
            progress(min, max, pos);
            // The reference: the percentage of every call, by its own division.
            if (!stretched && max <= min)
                continue;
            long long placed = pos;
            int percent;
            if (stretched) {
                placed = max <= min ? to : from + (long long)(pos - min) * (to - from) / ((long long)max - min);
                percent = int(placed * 100 / TProgress::Whole);
            } else {
                percent = int((long long)(pos - min) * 100 / ((long long)max - min));
            }
            if (percent == last)
                continue;
            last = percent;
            expected.append(stretched ? QList<int>{0, TProgress::Whole, int(placed)} : QList<int>{min, max, pos});
        }
    }
    QCOMPARE(heard, expected);
}

QTEST_GUILESS_MAIN(TestFollowUps)
#include "tst_followups.moc"
