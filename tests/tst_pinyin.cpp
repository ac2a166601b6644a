// Pinyin initials: the table made from the Unihan readings, the keys of names and the ranked lookup
// of the search box and the watched-seat filter.
#include "text/Gbk.h"
#include "text/Pinyin.h"

#include <QTest>

// Tests the pinyin-initials functions and the ranked name index with Qt Test's data-driven slots:
// each _data slot adds rows that the slot of the same name fetches by column name. The initials
// slot checks PinyinFind against keys built by PinyinKey. The ranking slot builds the same
// six-entry TPinyinIndex for each row and checks Find's order against Matches. The remaining slots
// cover the table's coverage of GB 2312, signs dropped from keys, the hit limit and blank queries.
class TestPinyin : public QObject
{
    Q_OBJECT

private slots:
    void initials_data();
    void initials();
    void everyCommonCharacterHasAnInitial();
    void keysSkipSigns();
    void ranking_data();
    void ranking();
    void limitAndEmptyQuery();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    // The position in the name where the query's initials begin; "inside" expects 6 because TRJL
    // starts at 泰, the seventh character of the seat name.
    QTest::addColumn<int>("at"); // -1: no match

    QTest::newRow("plain") << QStringLiteral("万科软件") << QStringLiteral("WKRJ") << 0;
    QTest::newRow("lower case") << QStringLiteral("万科软件") << QStringLiteral("wkrj") << 0;
    QTest::newRow("seat") << QStringLiteral("国信证券深圳泰然九路营业部") << QStringLiteral("GXZQ") << 0;
    QTest::newRow("inside") << QStringLiteral("国信证券深圳泰然九路营业部") << QStringLiteral("TRJL") << 6;
    // Characters with several readings match by each of them.
    QTest::newRow("长 as chang") << QStringLiteral("长城电脑") << QStringLiteral("CC") << 0;
    QTest::newRow("长 as zhang") << QStringLiteral("长城电脑") << QStringLiteral("ZC") << 0;
    QTest::newRow("行 as hang") << QStringLiteral("银行") << QStringLiteral("YH") << 0;
    QTest::newRow("行 as xing") << QStringLiteral("银行") << QStringLiteral("YX") << 0;
    QTest::newRow("重 as chong") << QStringLiteral("重庆啤酒") << QStringLiteral("CQ") << 0;
    QTest::newRow("重 as zhong") << QStringLiteral("重庆啤酒") << QStringLiteral("ZQ") << 0;
    QTest::newRow("wrong letter") << QStringLiteral("银行") << QStringLiteral("YB") << -1;
    QTest::newRow("longer than the name") << QStringLiteral("银行") << QStringLiteral("YHX") << -1;
    // Latin letters and digits take one key position each, so BC2H starts at B, index 1.
    QTest::newRow("latin and digits") << QStringLiteral("ABC2号营业部") << QStringLiteral("BC2H") << 1;
    QTest::newRow("full-width letters") << QStringLiteral("ＴＣＬ科技") << QStringLiteral("TCLKJ") << 0;
    // Signs are dropped from names but not from queries: a sign in the query makes it match
    // nothing.
    QTest::newRow("a sign in the query") << QStringLiteral("万科软件") << QStringLiteral("W-K") << -1;
    QTest::newRow("a Han character in the query") << QStringLiteral("万科软件") << QStringLiteral("万") << -1;
    QTest::newRow("empty query") << QStringLiteral("万科软件") << QString() << -1;
}

void TestPinyin::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(int, at);
    QCOMPARE(PinyinFind(PinyinKey(name), query), at);
}

void TestPinyin::everyCommonCharacterHasAnInitial()
{
    // Every character of GB 2312 (both levels) is in the table: a broken table build shows here.
    QStringList missing;
    for (int hi = 0xB0; hi <= 0xF7; ++hi)
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            if (hi == 0xD7 && lo > 0xF9)
                continue; // the gap at the end of level 1
            const QString s = FromGbk(QByteArray{char(hi), char(lo)});
            // A byte pair that does not decode to exactly one character is passed over; only
            // single characters whose mask is zero are reported.
            if (s.size() == 1 && PinyinInitials(s.at(0).unicode()) == 0)
                missing << s;
        }
    // The failure message lists the missing characters separated by spaces.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void TestPinyin::keysSkipSigns()
{
    // Blanks, stars and brackets are not typed: "*ST 康美(退)" is STKMT.
    const TPinyinKey key = PinyinKey(QStringLiteral("*ST 康美(退)"));
    // Five entries, for S, T, 康, 美 and 退; the star, the blank and the brackets add none.
    QCOMPARE(int(key.size()), 5);
    QCOMPARE(PinyinFind(key, QStringLiteral("STKMT")), 0);
    QCOMPARE(PinyinInitials(U'-'), TPinyinMask(0));
    QCOMPARE(PinyinInitials(U'a'), PinyinInitials(U'A'));
    // Digits have a nonzero mask, which the latin-and-digits row relies on.
    QVERIFY(PinyinInitials(U'1') != 0);
}

void TestPinyin::ranking_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("codes"); // the codes found, best first

    // The list: codes and names in the order the grid shows them.
    QTest::newRow("exact code before prefixes") << QStringLiteral("600036") << QStringList{"600036", "6000361"};
    QTest::newRow("code prefix") << QStringLiteral("6000") << QStringList{"600000", "600036", "6000361"};
    // 中山 begins with ZS and is the shortest name, so it comes first; 招商银行 (4 characters) comes
    // before 招商银行二 (5); 万科招商 holds ZS only from position 2, so it comes last.
    QTest::newRow("initials at the start before inside, shorter first")
        << QStringLiteral("ZS") << QStringList{"300001", "600036", "6000361", "000002"};
    QTest::newRow("name substring") << QStringLiteral("银行") << QStringList{"000001", "600000", "600036", "6000361"};
    // Blanks around the query are trimmed, so this row expects the same codes, in the same order,
    // as a bare YH.
    QTest::newRow("blanks around the query") << QStringLiteral("  YH ") << QStringList{"000001", "600000", "600036", "6000361"};
    QTest::newRow("no match") << QStringLiteral("QQQ") << QStringList{};
}

void TestPinyin::ranking()
{
    QFETCH(QString, query);
    QFETCH(QStringList, codes);
    TPinyinIndex index;
    index.Add(QStringLiteral("600000"), QStringLiteral("浦东银行"));
    index.Add(QStringLiteral("600036"), QStringLiteral("招商银行"));
    index.Add(QStringLiteral("000001"), QStringLiteral("银行一号"));
    index.Add(QStringLiteral("000002"), QStringLiteral("万科招商"));
    index.Add(QStringLiteral("6000361"), QStringLiteral("招商银行二"));
    index.Add(QStringLiteral("300001"), QStringLiteral("中山"));
    QStringList found;
    for (int i : index.Find(query, 20))
        found << index.Code(i);
    QCOMPARE(found, codes);
    // Matches must accept exactly the entries that Find returned for the query, so filtering and
    // searching agree.
    for (int i = 0; i < index.Size(); ++i)
        QCOMPARE(index.Matches(i, query), codes.contains(index.Code(i)));
}

void TestPinyin::limitAndEmptyQuery()
{
    TPinyinIndex index;
    for (int i = 0; i < 50; ++i)
        index.Add(QString(), QStringLiteral("甲证券营业部%1").arg(i));
    // All 50 names match JZQ at the start with equal rank; the limit of 12 caps the result.
    const std::vector<int> hits = index.Find(QStringLiteral("JZQ"), 12);
    QCOMPARE(int(hits.size()), 12);
    QCOMPARE(hits.front(), 0); // equal ranks keep the list's order
    QVERIFY(index.Find(QString(), 12).empty());
    // A query made only of blanks is empty once trimmed and finds nothing.
    QVERIFY(index.Find(QStringLiteral("   "), 12).empty());
    QVERIFY(!index.Matches(0, QString()));
}

QTEST_APPLESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
