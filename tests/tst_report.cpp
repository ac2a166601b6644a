// The report command: output format, options and errors, on a small data set.
#include "Fixture.h"

#include "Report.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

// Each private slot is one Qt Test case, and each case builds its own fixture, so no data carries
// over from one case to the next.
class TestReport : public QObject
{
    Q_OBJECT

private:
    // What one report run left behind: the exit code and everything it wrote to standard output
    // and standard error.
    struct TRun
    {
        int code;
        QString out, err;
    };
    // Calls the report in-process rather than as a child process, with text streams over the two
    // strings, so tests compare its output exactly.
    static TRun Run(const QStringList &args)
    {
        TRun r;
        QTextStream out(&r.out), err(&r.err);
        r.code = RunReport(args, out, err);
        return r;
    }
    // Totals a test can trace: with an end of 2024-03-15, 600000 gets 300+100=400 bought and 50
    // sold, and 000001 gets 0 bought and 80 sold. Bar values are in thousandths, so 10250 is a
    // close of 10.25, and (10250-10000)/10000 gives +2.50%.
    static void MakeDataSet(TFixture &fx)
    {
        const int a = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
        const int b = fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
        const int y0 = fx.AddSeat(QStringLiteral("机构专用"));
        // The comma and double quotes in this seat name test CSV quoting: the field is wrapped in
        // quotes and each inner quote is doubled.
        const int y1 = fx.AddSeat(QStringLiteral("甲,\"乙\"营业部"));
        fx.AddRecord(a, y0, 300.0, 0.0, Ymd(2024, 3, 15));
        fx.AddRecord(a, y1, 100.0, 50.0, Ymd(2024, 3, 14));
        fx.AddRecord(b, y1, 0.0, 80.0, Ymd(2024, 3, 13));
        fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 3, 14), {10000, 10250}));
        fx.WriteBars(QStringLiteral("000001"), BarsFrom(QDate(2024, 3, 14), {10000, 9000}));
        fx.WriteTables();
    }

private slots:
    void dailyList();
    void rawAndCsv();
    void twoGrids();
    void emptyResultPrintsTheHeaderOnly();
    void seatStudy();
    void errors_data();
    void errors();
    void missingData();
    void writesNothing();
};

void TestReport::dailyList()
{
    TFixture fx;
    MakeDataSet(fx);
    // Seven days back from 2024-03-15 reach the 000001 record of 03-13, so that stock gets a row
    // with its 80.00 sold.
    const TRun r = Run({"--end", "2024-03-15", "--days", "7", "1"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral(
        "序号\t日期\t代码\t名称\t收盘价\t涨跌幅\t成交量\t成交额\t席位总买额\t席位总卖额\n"
        "1\t2024-03-15\t600000\t浦发银行\t10.25\t2.50%\t30750\t102\t400.00\t50.00\n"
        "2\t2024-03-15\t000001\t平安银行\t9.00\t-10.00%\t27000\t90\t0.00\t80.00\n"));
    // The period is the options': one day only.
    const TRun one = Run({"--end", "2024-03-15", "--days", "0", "1"});
    // One header line and one row: only 600000 has a record on 03-15 itself.
    QCOMPARE(one.out.count(u'\n'), 2);
}

void TestReport::rawAndCsv()
{
    TFixture fx;
    MakeDataSet(fx);
    const TRun raw = Run({"--end", "2024-03-15", "--raw", "1"});
    // In raw output the serial column is blank and the change has no percent sign.
    QVERIFY(raw.out.contains(QStringLiteral("\n \t2024-03-15\t600000\t浦发银行\t10.25\t2.50\t")));
    // CSV ends lines with CRLF and puts an empty CRLF line between the buy grid and the sell grid.
    const TRun csv = Run({"--end", "2024-03-15", "--csv", "11", "600000"});
    QCOMPARE(csv.code, 0);
    QCOMPARE(csv.out, QStringLiteral(
        "序号,席位名称,买入额\r\n1,机构专用,300.00\r\n2,\"甲,\"\"乙\"\"营业部\",100.00\r\n"
        "\r\n"
        "序号,席位名称,卖出额\r\n1,\"甲,\"\"乙\"\"营业部\",50.00\r\n"));
}

void TestReport::twoGrids()
{
    TFixture fx;
    MakeDataSet(fx);
    // The period reaches back to the 03-13 record even without --days.
    const TRun r = Run({"--end", "2024-03-15", "11", "000001"});
    QCOMPARE(r.code, 0);
    // No seat bought: the top grid shows its header only, then an empty line and the bottom grid.
    QCOMPARE(r.out, QStringLiteral("序号\t席位名称\t买入额\n\n序号\t席位名称\t卖出额\n1\t甲,\"乙\"营业部\t80.00\n"));
}

void TestReport::emptyResultPrintsTheHeaderOnly()
{
    TFixture fx;
    MakeDataSet(fx);
    // An end date before every record still succeeds with code 0.
    const TRun r = Run({"--end", "2020-01-01", "1"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("序号\t日期\t代码\t名称\t收盘价\t涨跌幅\t成交量\t成交额\t席位总买额\t席位总卖额\n"));
}

// View 22: the buys, an empty line, the sells; a row for every horizon, percent signs where the captions
// ask for them.
void TestReport::seatStudy()
{
    TFixture fx;
    const int s = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int y = fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(s, y, 300.0, 0.0, Ymd(2024, 3, 11));
    fx.AddRecord(s, y, 10.0, 90.0, Ymd(2024, 3, 12));
    fx.AddRecord(s, y, 50.0, 50.0, Ymd(2024, 3, 13)); // neither side
    // The closes on 03-11..03-15 are 10.00, 10.20, 10.10, 10.30, 10.00. From the 03-11 buy,
    // horizon 3 gives 10.30/10.00 = +3.00%. The 03-12 record sells more than it buys, so its
    // returns are sign-flipped: 10.10 against 10.20 gives -0.98% and is shown as 0.98%.
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 3, 11), {10000, 10200, 10100, 10300, 10000}));
    fx.WriteTables();
    const QString header = QStringLiteral("持有周期\t样本数\t平均涨幅\t中位涨幅\t上涨概率\t最大有利波动\t最大不利波动\n");
    // Horizons 5, 10 and 20 run past the last bar, so they have no samples.
    const QString none = QStringLiteral("5\t0\t-%\t-%\t-%\t-\t-\n10\t0\t-%\t-%\t-%\t-\t-\n20\t0\t-%\t-%\t-%\t-\t-\n");
    const TRun r = Run({"--end", "2024-03-15", "--days", "7", "22", "机构专用"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, header
                 + QStringLiteral("1\t1\t2.00%\t2.00%\t100.00%\t2.00\t2.00\n"
                                  "2\t1\t1.00%\t1.00%\t100.00%\t2.00\t1.00\n"
                                  "3\t1\t3.00%\t3.00%\t100.00%\t3.00\t1.00\n")
                 + none + u'\n' + header
                 + QStringLiteral("1\t1\t0.98%\t0.98%\t100.00%\t0.98\t0.98\n"
                                  "2\t1\t-0.98%\t-0.98%\t0.00%\t0.98\t-0.98\n"
                                  "3\t1\t1.96%\t1.96%\t100.00%\t1.96\t-0.98\n")
                 + none);
    // A period before every record: both tables with every horizon and no sample.
    const TRun empty = Run({"--end", "2024-03-01", "--raw", "22", "机构专用"});
    // Two headers, two sets of six horizon rows and one empty line make 15 line ends.
    QCOMPARE(empty.out.count(u'\n'), 15);
    // Raw output drops the percent signs even from the empty placeholders.
    QVERIFY(empty.out.contains(QStringLiteral("\n1\t0\t-\t-\t-\t-\t-\n")));
}

void TestReport::errors_data()
{
    // Usage errors exit with 2. Lookups that match nothing exit with 1.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no view") << QStringList{} << 2 << "no view given";
    QTest::newRow("unknown view") << QStringList{"99"} << 2 << "unknown view: 99";
    QTest::newRow("unknown option") << QStringList{"--fast", "1"} << 2 << "unknown option: --fast";
    QTest::newRow("bad date") << QStringList{"--end", "2024-02-30", "1"} << 2 << "not a date: 2024-02-30";
    QTest::newRow("date without value") << QStringList{"1", "--end"} << 2 << "--end needs a date";
    // Messages are matched as substrings, so a prefix of the message is enough.
    QTest::newRow("days not a number") << QStringList{"--days", "x", "1"} << 2 << "--days takes";
    QTest::newRow("days negative") << QStringList{"--days", "-1", "1"} << 2 << "--days takes";
    QTest::newRow("days too large") << QStringList{"--days", "100000", "1"} << 2 << "--days takes";
    QTest::newRow("bad type") << QStringList{"--type", "3", "1"} << 2 << "--type takes";
    QTest::newRow("missing code") << QStringList{"11"} << 2 << "view 11 takes 1 argument";
    QTest::newRow("extra argument") << QStringList{"1", "600000"} << 2 << "view 1 takes 0 argument";
    QTest::newRow("code not found") << QStringList{"11", "600999"} << 1 << "not found: 600999";
    QTest::newRow("seat not found") << QStringList{"22", "无此营业部"} << 1 << "not found: 无此营业部";
    QTest::newRow("seat missing") << QStringList{"22"} << 2 << "view 22 takes 1 argument";
    // Arguments are not trimmed, so a trailing blank makes the lookup fail.
    QTest::newRow("code with a blank is not found") << QStringList{"11", "600000 "} << 1 << "not found: 600000 ";
}

void TestReport::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    TFixture fx;
    MakeDataSet(fx);
    const TRun r = Run(args);
    QCOMPARE(r.code, code);
    // On a failure, the whole of standard error is printed.
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // The usage line is expected only with the usage-error code.
    if (code == 2)
        QVERIFY(r.err.contains(QStringLiteral("usage: lhb-report")));
}

void TestReport::missingData()
{
    TFixture fx; // an empty working directory
    const TRun r = Run({"1"});
    QCOMPARE(r.code, 2);
    // A missing data file exits with 2, like a usage error, but prints only this line.
    QCOMPARE(r.err, QStringLiteral("缺少代码数据文件！\n"));
    QCOMPARE(r.out, QString());
}

void TestReport::writesNothing()
{
    TFixture fx;
    MakeDataSet(fx);
    // Each entry records a path, its size and its modification time, including hidden files in
    // subdirectories. The list is sorted, so the order of iteration does not matter.
    auto snapshot = [&]() {
        QStringList files;
        QDirIterator it(fx.Dir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files << info.filePath() + QString::number(info.size()) + info.lastModified().toString(Qt::ISODateWithMs);
        }
        files.sort();
        return files;
    };
    const QStringList before = snapshot();
    // Successful runs and a failed lookup are all included.
    Run({"1"});
    Run({"11", "600000"});
    Run({"11", "nope"});
    // An equal snapshot means no file was created, removed or changed in size or time.
    QCOMPARE(snapshot(), before);
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
