// An imported data set seen through the report command (views 1, 11, 2 and 5) and the gateway's holdings
// lists: what the exports' rows say is what the views show, for STAR market and Beijing stocks too.
#include "Fixture.h"
#include "ImportFixture.h"
#include "Report.h"

#include "GatewayHoldings.h"
#include "app/MV_Pub.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportDays;

class TestImportViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dailyList_data();
    void dailyList();
    void stockSeats();
    void leadingSeats();
    void intention_data();
    void intention();
    void holdings();

private:
    // The report's output of a view, one row per line.
    static QStringList Report(const QStringList &args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = RunReport(args, o, e);
        if (code != 0)
            qWarning("lhb-report %s: %d %s", qPrintable(args.join(u' ')), code, qPrintable(err));
        return out.split(u'\n');
    }
    // The row of a grid that holds text in some cell, without its row number; empty when there is none.
    static QString RowWith(const QStringList &lines, const QString &text)
    {
        for (const QString &l : lines) {
            const QStringList cells = l.split(u'\t');
            if (cells.contains(text))
                return cells.mid(1).join(u'\t');
        }
        return QString();
    }
    TFixture *m_fx = nullptr;
    QTemporaryDir m_inputsDir;
    QString m_inputs;
};

void TestImportViews::initTestCase()
{
    m_fx = new TFixture; // the working folder the report reads
    m_inputs = m_inputsDir.path();
    WriteDay1(m_inputs);
    WriteDay2(m_inputs);
    QStringList errors;
    QCOMPARE(Import(m_fx->Dir(), {m_inputs}, nullptr, &errors), ImportDone);
}

void TestImportViews::cleanupTestCase()
{
    delete m_fx;
}

void TestImportViews::dailyList_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("row"); // after the row number
    // Quotes from the two newest bars; the seats' totals of 03-14 and 03-15 as the top_inst rows give them.
    QTest::newRow("Shanghai") << "600001" << "2024-03-15\t600001\t甲乙银行\t11.00\t4.76%\t300000\t33000\t3600000.00\t550000.00";
    QTest::newRow("Shenzhen") << "000002" << "2024-03-14\t000002\t东方明珠\t5.50\t10.00%\t80000\t4400\t1900000.00\t1150000.00";
    QTest::newRow("STAR market") << "688001" << "2024-03-15\t688001\t科创,芯\t33.00\t3.13%\t30000\t9900\t16000000.00\t2000000.00";
    QTest::newRow("Beijing") << "920001" << "2024-03-14\t920001\t北交一号\t20.00\t0.00%\t20000\t4000\t400000.00\t0.00";
}

void TestImportViews::dailyList()
{
    QFETCH(QString, code);
    QFETCH(QString, row);
    QCOMPARE(RowWith(Report({"--end", "2024-03-15", "--days", "1", "1"}), code), row);
}

void TestImportViews::stockSeats()
{
    // Seats that bought and sold 600001 on the two days, each merged from its rows.
    const QStringList lines = Report({"--end", "2024-03-15", "--days", "1", "11", "600001"});
    const int gap = int(lines.indexOf(QString()));
    QVERIFY(gap > 0);
    const QStringList buying = lines.mid(0, gap), selling = lines.mid(gap + 1);
    QCOMPARE(RowWith(buying, SeatA), SeatA + QStringLiteral("\t1300000.00"));
    QCOMPARE(RowWith(buying, SeatB), SeatB + QStringLiteral("\t800000.00"));
    QCOMPARE(RowWith(buying, Institution), Institution + QStringLiteral("\t800000.00"));
    QCOMPARE(RowWith(buying, SeatG), SeatG + QStringLiteral("\t700000.00"));
    QCOMPARE(buying.size(), 1 + 4);
    QCOMPARE(RowWith(selling, SeatA), SeatA + QStringLiteral("\t200000.00"));
    QCOMPARE(RowWith(selling, Institution), Institution + QStringLiteral("\t250000.00"));
    QCOMPARE(RowWith(selling, SeatComma), SeatComma + QStringLiteral("\t100000.00"));
    QCOMPARE(selling.size() - (selling.last().isEmpty() ? 1 : 0), 1 + 3);
}

void TestImportViews::leadingSeats()
{
    const QStringList lines = Report({"--end", "2024-03-15", "--days", "1", "--type", "0", "2"});
    QCOMPARE(RowWith(lines, SeatE), SeatE + QStringLiteral("\t1\t16000000.00\t0.00\t2024-03-14"));
    QCOMPARE(RowWith(lines, SeatF), SeatF + QStringLiteral("\t1\t400000.00\t0.00\t2024-03-14"));
    QCOMPARE(RowWith(lines, SeatCFull), SeatCFull + QStringLiteral("\t1\t900000.00\t100000.00\t2024-03-14"));
    QCOMPARE(RowWith(lines, SeatCHalf), QString());
    QCOMPARE(RowWith(lines, SeatA), SeatA + QStringLiteral("\t2\t1300000.00\t200000.00\t2024-03-15"));
}

void TestImportViews::intention_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("row");
    // Free-float value from daily_basic (688001: 5,000 × 10,000 shares at 32.00 = 1.6e9 yuan; 920001: 2,000 ×
    // 10,000 at 20.00 = 4e8); turnover from the bars (160,000 and 40,000 thousand yuan).
    QTest::newRow("STAR market buys") << "688001" << "688001\t科创,芯\t1.00\t16000000.00\t10.00%";
    QTest::newRow("Beijing buys") << "920001" << "920001\t北交一号\t0.10\t400000.00\t1.00%";
    QTest::newRow("Shanghai buys") << "600001" << "600001\t甲乙银行\t0.02\t2600000.00\t1.24%";
}

void TestImportViews::intention()
{
    QFETCH(QString, code);
    QFETCH(QString, row);
    const QStringList lines = Report({"--end", "2024-03-14", "5"});
    const int gap = int(lines.indexOf(QString()));
    QCOMPARE(RowWith(lines.mid(0, gap), code), row);
    // 000002 has no finance record: its selling intention is 0.00, its participation from the bar.
    QCOMPARE(RowWith(lines.mid(gap + 1), QStringLiteral("000002")), QStringLiteral("000002\t东方明珠\t0.00\t1000000.00\t2.27%"));
}

void TestImportViews::holdings()
{
    // Executives' holding changes from both sources, into the gateway's holdings file.
    const QString dir = m_inputs + QStringLiteral("/holdings");
    WriteText(dir + QStringLiteral("/stk_holdertrade.csv"),
              QStringLiteral("ts_code,ann_date,holder_name,holder_type,in_de,change_vol,change_ratio,after_share,after_ratio,avg_price,total_share,begin_date,close_date\n"
                             "600001.SH,20240315,张三,G,DE,10000,0.01,90000,0.09,10.8,,,\n"
                             "600001.SH,20240315,某某投资有限公司,C,IN,50000,0.05,150000,0.15,10.7,,,\n"
                             "600001.SH,20240315,赵六,G,IN,1000,0.001,5000,0.005,,,,\n"));
    WriteText(dir + QStringLiteral("/hold_management.csv"),
              QStringLiteral("日期,代码,名称,变动人,变动股数,成交均价,变动金额,变动原因,变动比例,变动后持股数,持股种类,董监高人员姓名,职务,变动人与董监高的关系,开始时持有,结束后持有\n"
                             "2024-03-14,688001,科创芯,李四,2000,32.5,65000,竞价交易,0.04,12000,A股,王五,董事,配偶,10000,12000\n"),
              TTextEncoding::Gbk, true);
    TImportSummary s;
    QCOMPARE(Import(m_fx->Dir(), {dir}, &s), ImportDone);
    QCOMPARE(s.Holdings, 2);
    QCOMPARE(s.HoldingsSkipped, 2); // a company's change; a change without a price
    QByteArray json;
    QVERIFY(ReadWholeFile(m_fx->Dir() + QStringLiteral("/Data/ggcg.json"), json));
    TGatewayHoldings h;
    QString error;
    QVERIFY2(h.Load(json, error), qPrintable(error));
    QCOMPARE(h.Skipped(), 0);
    // Columns a source lacks stay empty: Tushare has no reason, kind of shares, position or relation.
    QCOMPARE(h.ChangeRows(), (QStringList{
        "1,600001,甲乙银行,张三,-10000,10.80,-10.80,,-0.1000,90000,,张三,,,2024-03-15 00:00:00",
        "2,688001,科创芯,李四,2000,32.50,6.50,竞价交易,0.0400,12000,A股,王五,董事,配偶,2024-03-14 00:00:00"}));
    QCOMPARE(h.RankingRows(true), QStringList{"1,688001,\"科创,芯\",65000.00,2000,33.00,3.13,32.50"});
    QCOMPARE(h.RankingRows(false), QStringList{"1,600001,甲乙银行,-108000.00,-10000,11.00,4.76,10.80"});
    // Imported again, nothing changes.
    QCOMPARE(Import(m_fx->Dir(), {dir}, &s), ImportDone);
    QCOMPARE(s.FilesWritten, 0);
}

QTEST_GUILESS_MAIN(TestImportViews)
#include "tst_import_views.moc"
