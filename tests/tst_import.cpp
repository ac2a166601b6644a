// The importer on made-up exports: the merge rules, stable indexes, idempotence, incremental imports,
// atomicity, the lock, and every kind of bad input with its message.
#include "ImportFixture.h"

#include "app/DataLock.h"
#include "app/MV_Pub.h"
#include "text/Gbk.h"
#include "import/DataSetFiles.h"
#include "import/DataSetWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace ExportDays;
using TAmounts = QList<QPair<double, double>>;

// Runs the importer end to end over the fixture's two made-up trading days and checks the written
// tables, bar files, summary counts and error messages. Each slot imports into an output folder of
// its own under the one temporary directory m_tmp. The data-driven slots records and badInput
// build their folder on the first data row and reuse it for the rest. BothDays writes its input
// folder on first use only, so every slot that calls it reads the same files. Several slots import
// twice into one folder to check how a later import merges with, replaces or leaves the earlier
// data.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void totalsInvariant();
    void summaryCounts();
    void namesAndCodes();
    void financeAndBars();
    void currentNamesWin();
    void akshareBars();
    void stableIndexes();
    void idempotent();
    void incrementalEqualsOneShot();
    void dayIsReplaced();
    void seatHistories();
    void atomicWhenStagingFails();
    void killedCommitIsFinished();
    void lockedFolder();
    void badInput_data();
    void badInput();
    void keepGoing();

private:
    // The records of a stock and seat on a date, as (buy, sell) in file order.
    static QList<QPair<double, double>> RecordsOf(const TDataTables &t, const QString &code, const QString &seat, qint32 date)
    {
        // Scans every record linearly. The stock and seat are reached through the record's cId and
        // yId indexes into Codes and Seats, and decoded with the field widths 6 and 64.
        QList<QPair<double, double>> out;
        for (const TLhbRecord &r : t.Records)
            if (r.Date == date && GbkField(t.Codes[size_t(r.cId)].Code, 6) == code
                && GbkField(t.Seats[size_t(r.yId)].Name, 64) == seat)
                out << qMakePair(double(r.Buy), double(r.Sell)); // copies: the packed fields may be unaligned
        return out;
    }
    // Seat names in table order, which is index order, so comparing these lists checks both which
    // seats exist and which index each one holds.
    static QStringList Seats(const TDataTables &t)
    {
        QStringList names;
        for (const TYybRecord &y : t.Seats)
            names << GbkField(y.Name, 64);
        return names;
    }
    // Stock codes in table order, which is index order, used the same way as Seats for checks of
    // order and stable indexes.
    static QStringList Codes(const TDataTables &t)
    {
        QStringList codes;
        for (const TCodeRecord &c : t.Codes)
            codes << GbkField(c.Code, 6);
        return codes;
    }
    // One temporary directory serves the whole test object and is removed with it. Folders made in
    // one slot therefore stay visible to later slots, which BothDays and the exists() checks rely
    // on.
    QTemporaryDir m_tmp;
    // The in- and out- prefixes keep input and output folders apart even when a slot uses the same
    // name for both, as currentNamesWin, akshareBars and seatHistories do.
    QString In(const QString &name) const { return m_tmp.filePath(QStringLiteral("in-") + name); }
    QString Out(const QString &name) const { return m_tmp.filePath(QStringLiteral("out-") + name); }
    // Both days' exports in one folder, written once.
    QString BothDays()
    {
        const QString dir = In(QStringLiteral("both"));
        // The folder is written only if it does not exist yet. After the first call, every caller
        // gets the same two days' files, and no slot writes into this folder afterwards.
        if (!QDir(dir).exists()) {
            WriteDay1(dir);
            WriteDay2(dir);
        }
        return dir;
    }
};

// Each row names a stock, a seat and a date, plus the exact list of (buy, sell) records expected
// for them in file order. An empty list means the importer must write no record for that
// combination.
void TestImport::records_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("seat");
    QTest::addColumn<int>("date");
    QTest::addColumn<TAmounts>("records");
    using R = TAmounts;
    QTest::newRow("Shanghai seat on both sides: buy from side 0, sell from side 1")
        << "600001" << SeatA << 20240314 << R{{1000000, 200000}};
    QTest::newRow("Shanghai seat on one side") << "600001" << SeatB << 20240314 << R{{800000, 0}};
    QTest::newRow("Shanghai institutions: one record per row") << "600001" << Institution << 20240314
                                                               << R{{500000, 0}, {300000, 0}, {0, 250000}};
    QTest::newRow("one seat with full-width and half-width parentheses: the first name kept")
        << "000002" << SeatCFull << 20240314 << R{{900000, 100000}};
    QTest::newRow("Shenzhen institution on both sides is one record") << "000002" << Institution << 20240314
                                                                      << R{{600000, 50000}, {400000, 0}};
    QTest::newRow("a shared seat of the connect") << "000002" << Connect << 20240314 << R{{0, 300000}};
    QTest::newRow("a seat only in the dropped three-day listing") << "600001" << SeatD << 20240314 << R{};
    QTest::newRow("STAR market") << "688001" << SeatE << 20240314 << R{{16000000, 0}};
    QTest::newRow("two multi-day reasons: the larger listing") << "920001" << SeatF << 20240314 << R{{400000, 0}};
    QTest::newRow("a 64-byte seat name") << "600001" << SeatG << 20240315 << R{{700000, 0}};
    QTest::newRow("a quoted seat name with a comma") << "600001" << SeatComma << 20240315 << R{{0, 100000}};
}

void TestImport::records()
{
    QFETCH(QString, code);
    QFETCH(QString, seat);
    QFETCH(int, date);
    QFETCH(TAmounts, records);
    const QString out = Out(QStringLiteral("records"));
    // The import runs only while the folder is missing, so it happens for the first data row and
    // the later rows just read the same result.
    if (!QDir(out).exists())
        QCOMPARE(Import(out, {BothDays()}), ImportDone);
    const TDataTables t = ReadTables(out);
    QCOMPARE(RecordsOf(t, code, seat, date), records);
    // Whatever the row, the half-width spelling SeatCHalf must not appear as a seat of its own,
    // because it is merged into SeatCFull.
    QVERIFY(!Seats(t).contains(SeatCHalf));
}

void TestImport::totalsInvariant()
{
    // For every one-day listing the records add up to top_list's l_buy and l_sell.
    const QString out = Out(QStringLiteral("totals"));
    TImportSummary s;
    QCOMPARE(Import(out, {BothDays()}, &s), ImportDone);
    QCOMPARE(s.TotalsChecked, 4); // 600001 on both days, 000002, 688001; the Beijing listings are multi-day
    // Every checked listing must match. The loop below then recomputes the sums from the written
    // tables instead of trusting the summary.
    QCOMPARE(s.TotalsMatched, s.TotalsChecked);
    const TDataTables t = ReadTables(out);
    const struct
    {
        const char *code;
        qint32 date;
        double buy, sell;
    } lists[] = {{"600001", 20240314, 2600000, 450000}, {"000002", 20240314, 1900000, 1150000},
                 {"688001", 20240314, 16000000, 2000000}, {"600001", 20240315, 1000000, 100000}};
    for (const auto &l : lists) {
        double buy = 0, sell = 0;
        for (const TLhbRecord &r : t.Records)
            if (r.Date == l.date && GbkField(t.Codes[size_t(r.cId)].Code, 6) == QLatin1String(l.code)) {
                buy += r.Buy;
                sell += r.Sell;
            }
        // QCOMPARE on doubles uses Qt's fuzzy comparison, and sums of these whole-yuan amounts are
        // exact anyway.
        QCOMPARE(buy, l.buy);
        QCOMPARE(sell, l.sell);
    }
}

void TestImport::summaryCounts()
{
    TImportSummary s;
    QCOMPARE(Import(Out(QStringLiteral("summary")), {BothDays()}, &s), ImportDone);
    // FilesByKind is keyed by the recognised kind of export, not by file name. The two days bring
    // two files each of daily, top_inst and top_list, but a single daily_basic.
    QCOMPARE(s.FilesByKind, (std::map<QString, int>{{"daily", 2}, {"daily_basic", 1}, {"top_inst", 2}, {"top_list", 2}}));
    QCOMPARE(s.Days, 2);
    QCOMPARE(s.FirstDate, 20240314);
    QCOMPARE(s.LastDate, 20240315);
    // The five kept listings are the four one-day ones checked in totalsInvariant plus the larger
    // of 920001's two multi-day listings.
    QCOMPARE(s.ListingsKept, 5);
    QCOMPARE(s.ListingsDropped, 2); // 600001's three-day listing, 920001's smaller one
    // The expected count is written as a sum per listing, 16 records in all.
    QCOMPARE(s.Records, qint64(5 + 5 + 2 + 1 + 3));
    // These four new stocks are the four codes namesAndCodes finds in the table.
    QCOMPARE(s.NewStocks, 4);
    QCOMPARE(s.NewSeats, 10);
    QCOMPARE(s.Bars, qint64(10));
    QCOMPARE(s.BarFiles, 4);
    QCOMPARE(s.FinanceRecords, 3); // 000002 has no float shares
    // The summary is checked for people-facing text by substring only, so the other lines may
    // change without breaking this test.
    const QString text = SummaryLines(s).join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("listings: 5 kept, 2 dropped")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("new stocks: 4, new seats: 10")), qPrintable(text));
}

void TestImport::namesAndCodes()
{
    const QString out = Out(QStringLiteral("names"));
    QCOMPARE(Import(out, {BothDays()}), ImportDone);
    const TDataTables t = ReadTables(out);
    // Stocks in the order of their first listing (date, then code); codes without their market suffix.
    QCOMPARE(Codes(t), (QStringList{"000002", "600001", "688001", "920001"}));
    QStringList names;
    for (const TCodeRecord &c : t.Codes)
        names << GbkField(c.Name, 8);
    // The five-character name is cut to four characters; a quoted name keeps its comma.
    QCOMPARE(names, (QStringList{"东方明珠", "甲乙银行", "科创,芯", "北交一号"}));
    // Index 0 goes to SeatCFull, the spelling kept for the merged seat.
    QCOMPARE(Seats(t).first(), SeatCFull);
    QVERIFY(Seats(t).contains(SeatG));
    // Compares the raw 64 bytes rather than decoded text, so a name that fills the field exactly
    // must be stored whole, with no byte lost to a terminator.
    QCOMPARE(QByteArray(t.Seats[size_t(Seats(t).indexOf(SeatG))].Name, 64), GbkFieldBytes(SeatG, 64));
}

void TestImport::financeAndBars()
{
    const QString out = Out(QStringLiteral("finance"));
    QCOMPARE(Import(out, {BothDays()}), ImportDone);
    const TDataTables t = ReadTables(out);
    QCOMPARE(int(t.Finance.size()), 3);
    std::map<QString, std::pair<QString, float>> finance;
    for (const TFinanceRecord &f : t.Finance)
        finance[GbkField(f.Code, 6)] = {QString::fromLatin1(QByteArray(f.Market, 2).toHex()), float(f.ShareBase)};
    // 10,000 shares each: ShareBase × Close (thousandths) is the free-float value in yuan.
    QCOMPARE(finance["600001"], std::make_pair(QStringLiteral("5348"), 1000000.0f)); // "SH"
    QCOMPARE(finance["688001"], std::make_pair(QStringLiteral("0000"), 50000.0f));   // neither market: two NULs
    QCOMPARE(finance["920001"], std::make_pair(QStringLiteral("0000"), 20000.0f));
    QByteArray header;
    ReadWholeFile(QDir(out).filePath(QStringLiteral("Data/finance.dat")), header);
    // Only the 8-byte header is compared here, not the finance records after it.
    QCOMPARE(header.left(8), QByteArray("MVFI\x03\0\0\0", 8));

    // Bars where the lookup looks: the market folders, the working folder for the other codes.
    QByteArray bytes;
    // 688001 and 920001 sit directly in the output folder, while the Shanghai and Shenzhen codes
    // go into their market folders under Data.
    QVERIFY(ReadWholeFile(QDir(out).filePath(QStringLiteral("688001.day")), bytes));
    const std::vector<TDayBar> bars = ::RecordsOf<TDayBar>(bytes);
    QCOMPARE(int(bars.size()), 3);
    QCOMPARE(bars[1].Date, 20240314);
    // Prices are in thousandths of a yuan, so 30000 is an open of 30 yuan and 32000 a close of 32
    // yuan.
    QCOMPARE(bars[1].Open, 30000);
    QCOMPARE(bars[1].Close, 32000);
    QCOMPARE(bars[1].Amount, 160000);
    QCOMPARE(bars[1].Volume, 50000);
    QVERIFY(QFile::exists(QDir(out).filePath(QStringLiteral("920001.day"))));
    QVERIFY(QFile::exists(QDir(out).filePath(QStringLiteral("Data/国内股票-上证证券/day/600001.day"))));
    QVERIFY(QFile::exists(QDir(out).filePath(QStringLiteral("Data/国内股票-深证证券/day/000002.day"))));
}

void TestImport::currentNamesWin()
{
    // The list of stocks as they are now (stock_basic) names a stock over the dated lists of listings.
    const QString dir = In(QStringLiteral("basic"));
    WriteText(dir + QStringLiteral("/stock_basic.csv"),
              QStringLiteral("ts_code,symbol,name,area,industry,list_date\n600001.SH,600001,*ST甲乙,上海,银行,19991110\n"));
    const QString out = Out(QStringLiteral("basic"));
    TImportSummary s;
    // stock_basic comes from its own folder, and the order of the folders does not matter (see
    // incrementalEqualsOneShot).
    QCOMPARE(Import(out, {dir, BothDays()}, &s), ImportDone);
    QCOMPARE(s.FilesByKind["stock_basic"], 1);
    const TDataTables t = ReadTables(out);
    // Index 1 is 600001 in the code order checked in namesAndCodes. Its listing name gives way to
    // the current one, while 000002 at index 0, absent from stock_basic, keeps its listing name.
    QCOMPARE(GbkField(t.Codes[1].Name, 8), QStringLiteral("*ST甲乙"));
    QCOMPARE(GbkField(t.Codes[0].Name, 8), QStringLiteral("东方明珠"));
}

void TestImport::akshareBars()
{
    // stock_zh_a_hist without a code column: the code comes from the file's name; turnover in yuan.
    const QString out = Out(QStringLiteral("akbars"));
    // The first import lays down the daily bars of both days. The second imports only the akshare
    // file into the same folder, so the two sets of bars merge by date.
    QCOMPARE(Import(out, {BothDays()}), ImportDone);
    const QString dir = In(QStringLiteral("akbars"));
    // The code 600001 is taken from this file name, since the header has no 股票代码 column. The rows
    // are in descending date order.
    WriteText(dir + QStringLiteral("/stock_zh_a_hist_600001.csv"),
              QStringLiteral("日期,开盘,收盘,最高,最低,成交量,成交额,振幅,涨跌幅,涨跌额,换手率\n"
                             "2024-03-18,11,11.5,11.6,10.9,400000,460000000,5,4.5,0.5,2\n"
                             "2024-03-15,10.5,11.1,11.2,10.4,300000,333000000,5,5,0.6,2\n"));
    QCOMPARE(Import(out, {dir}), ImportDone);
    QByteArray bytes;
    QVERIFY(ReadWholeFile(QDir(out).filePath(QStringLiteral("Data/国内股票-上证证券/day/600001.day")), bytes));
    const std::vector<TDayBar> bars = ::RecordsOf<TDayBar>(bytes);
    QCOMPARE(int(bars.size()), 4); // 03-13, 03-14, 03-15 replaced, 03-18 added
    QCOMPARE(bars[2].Date, 20240315);
    // A close of 11.1 yuan is stored as 11100 thousandths, and a 成交额 of 333,000,000 yuan as
    // 333000, which is thousands of yuan.
    QCOMPARE(bars[2].Close, 11100);
    QCOMPARE(bars[2].Amount, 333000);
    QCOMPARE(bars[3].Date, 20240318);
    // 成交量 is kept as given, with no scaling.
    QCOMPARE(bars[3].Volume, 400000);
    QStringList errors;
    // hist.csv now sits beside the good file in the same folder. Because its name holds no code,
    // the whole import is refused with ImportBadInput.
    WriteText(dir + QStringLiteral("/hist.csv"), QStringLiteral("日期,开盘,收盘,最高,最低,成交量,成交额\n2024-03-18,1,1,1,1,1,1\n"));
    QCOMPARE(Import(out, {dir}, nullptr, &errors), ImportBadInput);
    // Only the end of the message is compared, because it begins with the file's path.
    QVERIFY(errors.first().endsWith(QStringLiteral("hist.csv: missing column 股票代码, and the file's name holds no six-digit code")));
}

void TestImport::stableIndexes()
{
    const QString day1 = In(QStringLiteral("day1")), day2 = In(QStringLiteral("day2"));
    WriteDay1(day1);
    WriteDay2(day2);
    const QString out = Out(QStringLiteral("stable"));
    // Day 1 and day 2 come from separate folders, so the second import is incremental over the
    // first.
    QCOMPARE(Import(out, {day1}), ImportDone);
    const TDataTables first = ReadTables(out);
    QCOMPARE(Import(out, {day2}), ImportDone);
    const TDataTables second = ReadTables(out);
    // Every stock and seat keeps its index; the new ones come after.
    QCOMPARE(Codes(second).mid(0, int(first.Codes.size())), Codes(first));
    QCOMPARE(Seats(second).mid(0, int(first.Seats.size())), Seats(first));
    // Day 2 brings exactly two new seats, appended in the order they are first seen.
    QCOMPARE(Seats(second).mid(int(first.Seats.size())), (QStringList{SeatG, SeatComma}));
    // Importing day 1 again changes no index, although its seats come first in it now.
    QCOMPARE(Import(out, {day1}), ImportDone);
    QCOMPARE(Seats(ReadTables(out)), Seats(second));
}

void TestImport::idempotent()
{
    const QString out = Out(QStringLiteral("twice"));
    QCOMPARE(Import(out, {BothDays()}), ImportDone);
    const QMap<QString, QByteArray> once = DirFiles(out);
    TImportSummary s;
    QCOMPARE(Import(out, {BothDays()}, &s), ImportDone);
    // FilesWritten 0 means the second import rewrote nothing. DirFiles then confirms that the
    // contents of every file are unchanged.
    QCOMPARE(s.FilesWritten, 0);
    QCOMPARE(DirFiles(out), once);
}

void TestImport::incrementalEqualsOneShot()
{
    const QString day1 = In(QStringLiteral("inc1")), day2 = In(QStringLiteral("inc2"));
    WriteDay1(day1);
    WriteDay2(day2);
    const QString stepwise = Out(QStringLiteral("stepwise")), oneShot = Out(QStringLiteral("oneshot"));
    QCOMPARE(Import(stepwise, {day1}), ImportDone);
    QCOMPARE(Import(stepwise, {day2}), ImportDone);
    QCOMPARE(Import(oneShot, {day2, day1}), ImportDone); // the order of the arguments plays no part
    const QMap<QString, QByteArray> a = DirFiles(stepwise), b = DirFiles(oneShot);
    // Keys are compared first, so a missing or extra file fails clearly before contents are
    // checked. Any file whose contents differ is named in the failure message.
    QCOMPARE(a.keys(), b.keys());
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        QVERIFY2(it.value() == b.value(it.key()), qPrintable(it.key()));
}

void TestImport::dayIsReplaced()
{
    const QString out = Out(QStringLiteral("replace"));
    QCOMPARE(Import(out, {BothDays()}), ImportDone);
    // A corrected export of day 2: one seat only.
    const QString fix = In(QStringLiteral("fix"));
    // Only top_inst for 20240315 is given. The test expects all of that day's records to give way
    // to this one row, including those of seats absent from the new file.
    WriteText(fix + QStringLiteral("/top_inst_20240315.csv"),
              QStringLiteral("trade_date,ts_code,exalter,side,buy,sell,reason\n20240315,600001.SH,%1,0,123,,%2\n").arg(SeatB, OneDay));
    TImportSummary s;
    QCOMPARE(Import(out, {fix}, &s), ImportDone);
    // The corrected file replaces day 2's three earlier records.
    QCOMPARE(s.RecordsReplaced, qint64(3));
    const TDataTables t = ReadTables(out);
    int day2 = 0;
    for (const TLhbRecord &r : t.Records)
        day2 += r.Date == 20240315;
    QCOMPARE(day2, 1);
    QCOMPARE(RecordsOf(t, QStringLiteral("600001"), SeatB, 20240315), (TAmounts{{123, 0}}));
    // Day 1 is untouched by a correction of day 2.
    QCOMPARE(RecordsOf(t, QStringLiteral("600001"), SeatA, 20240314), (TAmounts{{1000000, 200000}}));
    // Records stay in date order.
    for (size_t i = 1; i < t.Records.size(); ++i)
        QVERIFY(t.Records[i - 1].Date <= t.Records[i].Date);
}

void TestImport::seatHistories()
{
    // A seat's own history (akshare) imported with top_inst: a listing top_inst gives whole is not touched by
    // it; of a stock and date it gives alone, the one-day reason's row counts.
    const QString dir = In(QStringLiteral("history"));
    // Rows 1 and 2 give the same seat, stock and date under two reasons, OneDay and ThreeDays. Row
    // 3 covers 600001 on 20240314, a listing top_inst already gives in full.
    WriteText(dir + QStringLiteral("/yyb_detail.csv"),
              QStringLiteral("序号,营业部代码,营业部名称,营业部简称,交易日期,股票代码,股票名称,涨跌幅,买入金额,卖出金额,净额,上榜原因\n"
                             "1,1001,%1,甲子,2024-03-13,000002,东方明珠星,10,111,22,89,%2\n"
                             "2,1001,%1,甲子,2024-03-13,000002,东方明珠星,10,999,0,999,%3\n"
                             "3,1001,%1,甲子,2024-03-14,600001,甲乙银行,5,1,1,0,%2\n")
                  .arg(SeatA, OneDay, ThreeDays),
              TTextEncoding::Gbk);
    const QString out = Out(QStringLiteral("history"));
    TImportSummary s;
    QCOMPARE(Import(out, {BothDays(), dir}, &s), ImportDone);
    QCOMPARE(s.HistoryRowsDropped, 2); // the second reason's row, and the row of a listing top_inst has
    TDataTables t = ReadTables(out);
    // Only the one-day reason's row survives, so the amounts are 111 and 22 rather than row 2's
    // 999.
    QCOMPARE(RecordsOf(t, QStringLiteral("000002"), SeatA, 20240313), (TAmounts{{111, 22}}));
    // Row 3's amounts of 1 and 1 are ignored, because top_inst already gives this listing whole.
    QCOMPARE(RecordsOf(t, QStringLiteral("600001"), SeatA, 20240314), (TAmounts{{1000000, 200000}}));

    // Imported later, a seat's history replaces that seat's records of its listings and no other record.
    WriteText(dir + QStringLiteral("/yyb_detail.csv"),
              QStringLiteral("营业部名称,交易日期,股票代码,买入金额,卖出金额,上榜原因\n%1,2024-03-13,000002,333,0,%2\n").arg(SeatA, OneDay));
    QCOMPARE(Import(out, {dir}, &s), ImportDone);
    t = ReadTables(out);
    QCOMPARE(RecordsOf(t, QStringLiteral("000002"), SeatA, 20240313), (TAmounts{{333, 0}}));
    // Another seat's record in the same stock's listing is left as it was.
    QCOMPARE(RecordsOf(t, QStringLiteral("000002"), SeatCFull, 20240314), (TAmounts{{900000, 100000}}));
    QCOMPARE(RecordsOf(t, QStringLiteral("600001"), SeatA, 20240314), (TAmounts{{1000000, 200000}}));
}

void TestImport::atomicWhenStagingFails()
{
    const QString out = Out(QStringLiteral("atomic"));
    const QString day1 = In(QStringLiteral("atomic1")), day2 = In(QStringLiteral("atomic2"));
    WriteDay1(day1);
    WriteDay2(day2);
    QCOMPARE(Import(out, {day1}), ImportDone);
    const QMap<QString, QByteArray> before = DirFiles(out);
    // The temporary file of lhb.dat, the last one staged, cannot be written: a folder is in its way.
    const QString blocker = QDir(out).filePath(QStringLiteral("Data/lhb.dat") + TDataSetWriter::TempSuffix());
    // mkpath through a child folder leaves a non-empty folder at the path where the temporary file
    // would go.
    QVERIFY(QDir().mkpath(blocker + QStringLiteral("/x")));
    QStringList errors;
    // ImportFailed rather than ImportBadInput: the inputs are good, and it is writing that fails.
    QCOMPARE(Import(out, {day2}, nullptr, &errors), ImportFailed);
    QVERIFY2(errors.join(u'\n').contains(QStringLiteral("cannot write")), qPrintable(errors.join(u'\n')));
    // The blocker is removed before comparing, so the comparison sees only what the import left
    // behind, which must equal the day-1 state.
    QDir(blocker).removeRecursively();
    QCOMPARE(DirFiles(out), before);
}

void TestImport::killedCommitIsFinished()
{
    const QString day1 = In(QStringLiteral("kill1")), day2 = In(QStringLiteral("kill2"));
    WriteDay1(day1);
    WriteDay2(day2);
    const QString out = Out(QStringLiteral("killed")), clean = Out(QStringLiteral("clean"));
    QCOMPARE(Import(out, {day1}), ImportDone);
    // A reference folder built by a normal stepwise import, which the interrupted one must match
    // in the end.
    QCOMPARE(Import(clean, {day1}), ImportDone);
    QCOMPARE(Import(clean, {day2}), ImportDone);
    // Stopped after two renames, as a kill would: the journal and the remaining temporary files stay.
    TImportOptions opt;
    opt.OutDir = out;
    opt.Inputs = {day2};
    // StopAfterRenames makes the commit stop after two renames without cleaning up, so RunImport
    // is called with the options struct directly.
    opt.StopAfterRenames = 2;
    TImportSummary s;
    QStringList errors;
    QCOMPARE(RunImport(opt, s, errors), ImportFailed);
    QVERIFY(QFile::exists(QDir(out).filePath(QStringLiteral("Data/.dataset.journal"))));
    // The next import finishes the renames first: with nothing new to add, the set is the complete one.
    QCOMPARE(Import(out, {day2}), ImportDone);
    // Besides the journal, the finished folder must match the reference file for file.
    QCOMPARE(DirFiles(out), DirFiles(clean));
}

void TestImport::lockedFolder()
{
    const QString out = Out(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(out));
    // held lives until the end of the slot, so the lock stays taken for the whole import.
    TDataLock held(out);
    QString error;
    QVERIFY2(held.TryLock(error), qPrintable(error));
    QStringList errors;
    QCOMPARE(Import(out, {BothDays()}, nullptr, &errors), ImportFailed);
    QVERIFY2(errors.join(u'\n').contains(QStringLiteral("another program")), qPrintable(errors.join(u'\n')));
    // The refused import must leave no file that DirFiles reports.
    QCOMPARE(DirFiles(out).size(), 0);
}

void TestImport::badInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // after the file's path
    const QString head = QStringLiteral("trade_date,ts_code,exalter,side,buy,sell,reason\n");
    const QString good = QStringLiteral("20240315,600001.SH,%1,0,100,,%2\n").arg(SeatA, OneDay);
    // The message names the missing column and then lists the columns a top_inst export has.
    QTest::newRow("missing column") << QStringLiteral("trade_date,ts_code,side,buy,sell,reason\n20240315,600001.SH,0,1,,x\n")
                                    << ": missing column exalter: a top_inst export has the columns trade_date,ts_code,exalter,side,buy,sell,reason";
    QTest::newRow("not a number") << head + good + QStringLiteral("20240315,600001.SH,X,0,12a,,r\n") << ":3: buy: \"12a\" is not a number";
    QTest::newRow("not a date") << head + QStringLiteral("2024-13-01,600001.SH,X,0,1,,r\n") << ":2: trade_date: \"2024-13-01\" is not a date";
    QTest::newRow("code that fits no field") << head + QStringLiteral("20240315,6000011.SH,X,0,1,,r\n")
                                             << ":2: ts_code: \"6000011.SH\" is no stock code that fits the 6-byte code field";
    // Three fields before the file ends is reported as a cut line, not as a plain field-count
    // mismatch.
    QTest::newRow("cut mid-line") << head + good + QStringLiteral("20240315,600001.SH,X") << ":3: 3 fields where the header has 7: the line is cut short";
    QTest::newRow("cut inside quotes") << head + good + QStringLiteral("20240315,600001.SH,\"X") << ":3: the file ends inside a quoted field: it is cut short";
    QTest::newRow("no side") << head + QStringLiteral("20240315,600001.SH,X,2,1,,r\n") << ":2: side: \"2\" is no side: 0 for the buyers, 1 for the sellers";
    QTest::newRow("negative amount") << head + QStringLiteral("20240315,600001.SH,X,0,-1,,r\n") << ":2: buy: a negative amount";
    QTest::newRow("no seat name") << head + QStringLiteral("20240315,600001.SH,,0,1,,r\n") << ":2: exalter: no seat name";
    // Bar prices are stored in thousandths of a yuan, so this close would be 3,000,000,000
    // thousandths.
    QTest::newRow("bar price too large") << QStringLiteral("ts_code,trade_date,open,high,low,close,vol,amount\n600001.SH,20240315,1,1,1,3000000,1,1\n")
                                         << ":2: close: 3e+06 yuan does not fit the bar's price field";
    // Only the start of the message is fixed; the list of known kinds follows it.
    QTest::newRow("unknown kind") << QStringLiteral("when,what\n1,2\n") << ": no known kind of export has the columns when,what; expected the columns of one of:";
}

void TestImport::badInput()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString out = Out(QStringLiteral("bad"));
    // All rows share one output folder, imported from BothDays on the first row only.
    if (!QDir(out).exists())
        QCOMPARE(Import(out, {BothDays()}), ImportDone);
    const QMap<QString, QByteArray> before = DirFiles(out);
    // The data tag, with blanks turned into underscores, becomes the file name, so each row writes
    // its own file under in-bad.
    const QString file = In(QStringLiteral("bad/")) + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + QStringLiteral(".csv");
    WriteText(file, text);
    QStringList errors;
    // A good file beside the bad one changes nothing either.
    QCOMPARE(Import(out, {file, BothDays()}, nullptr, &errors), ImportBadInput);
    // The first error must begin with the file's path in native separators, followed directly by
    // the row's message.
    QVERIFY2(!errors.isEmpty() && errors.first().startsWith(QDir::toNativeSeparators(file) + message), qPrintable(errors.join(u'\n')));
    QCOMPARE(DirFiles(out), before);
}

void TestImport::keepGoing()
{
    const QString dir = In(QStringLiteral("keep"));
    WriteText(dir + QStringLiteral("/top_inst.csv"),
              QStringLiteral("trade_date,ts_code,exalter,side,buy,sell,reason\n"
                             "20240315,600001.SH,%1,0,100,,%2\n20240315,600001.SH,%3,0,12a,,%2\n20240315,600001.SH,%3,1,,50,%2\n")
                  .arg(SeatA, OneDay, SeatB));
    TImportSummary s;
    QStringList errors;
    // With the last argument true, the import completes despite the bad row.
    QCOMPARE(Import(Out(QStringLiteral("keep")), {dir}, &s, &errors, true), ImportDone);
    QCOMPARE(s.BadRows, 1);
    // The bad row is counted in BadRows, and the other two rows become records.
    QCOMPARE(s.Records, qint64(2));
    QCOMPARE(errors.size(), 1);
    // The one reported error carries the bad row's line number, 3.
    QVERIFY(errors.first().endsWith(QStringLiteral(":3: buy: \"12a\" is not a number")));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
