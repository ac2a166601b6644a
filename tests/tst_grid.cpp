// The string grid: clearing, the quicksort by a column, and how cells are shown by their caption;
// the user's sort by a column, the amount units, and the texts of copy and export.
#include "kit/CellStyle.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "kit/GridSort.h"
#include "net/HoldingsLook.h"
#include "text/Gbk.h"

#include <QTest>

Q_DECLARE_METATYPE(TRgb)

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void clearGridEmptiesRowsBeyondTheCount();
    void clearGridKeepsColumnsWithZero();
    void headerFromCommaText();
    void sort_data();
    void sort();
    void sortLeavesRowsOutsideTheRangeAlone_data();
    void sortLeavesRowsOutsideTheRangeAlone();
    void exchangedRowsKeepTheirCells();
    void sortsLargeGridsCorrectly();
    void cellLook_data();
    void cellLook();
    void userSort_data();
    void userSort();
    void moveRowsKeepsCellsAsTheyAre();
    void amountText_data();
    void amountText();
    void amountsInUnits_data();
    void amountsInUnits();
    void holdingsAmountsInUnits_data();
    void holdingsAmountsInUnits();
    void copiedAndExportedTexts();
    void emptyGridExportsItsCaptionsOnly();
};

// Builds a two-column grid under a caption row: column 0 holds the tags r0, r1, … so each row can
// be traced after sorting, and column 1 holds the keys. The row count is set last, after the cells
// are written.
static TStringGrid GridOfKeys(const QStringList &keys)
{
    TStringGrid g;
    g.SetColCount(2);
    g.SetRowText(0, QStringLiteral("序号,值"));
    for (int i = 0; i < keys.size(); ++i) {
        g.SetCell(0, i + 1, QStringLiteral("r%1").arg(i));
        g.SetCell(1, i + 1, keys.at(i));
    }
    g.SetRowCount(keys.size() + 1);
    return g;
}

// The cells of one column from row 1 to the last row, without the caption.
static QStringList Column(const TStringGrid &g, int col)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r)
        out << g.Cell(col, r);
    return out;
}

void TestGrid::clearGridEmptiesRowsBeyondTheCount()
{
    TStringGrid g;
    g.SetColCount(4);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetCell(c, r, QStringLiteral("x"));
    g.SetRowCount(6);
    g.SetColWidth(2, 90);
    // A column count of 3 replaces the 4 columns, clearing from row 0 erases the captions too, two
    // rows remain, and every width goes back to 20.
    ClearGrid(g, 3, 0);
    QCOMPARE(g.ColCount(), 3);
    QCOMPARE(g.RowCount(), 2);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(g.ColWidth(c), 20);
    // Rows past the new count were erased too: they do not come back when the count grows.
    g.SetRowCount(6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            QVERIFY2(g.Cell(c, r).isEmpty(), qPrintable(QStringLiteral("cell %1,%2").arg(c).arg(r)));
}

void TestGrid::clearGridKeepsColumnsWithZero()
{
    TStringGrid g;
    g.SetColCount(7);
    g.SetColWidth(1, 120);
    g.SetRowText(0, QStringLiteral("a,b,c"));
    g.SetCell(1, 1, QStringLiteral("kept?"));
    g.SetRowCount(3);
    // A column count of 0 keeps all 7 columns and their widths.
    ClearGrid(g, 0, 1); // the header row stays when clearing from row 1
    QCOMPARE(g.ColCount(), 7);
    QCOMPARE(g.ColWidth(1), 120);
    QCOMPARE(g.Cell(1, 0), QStringLiteral("b"));
    QVERIFY(g.Cell(1, 1).isEmpty());
    QCOMPARE(g.RowCount(), 2);
}

void TestGrid::headerFromCommaText()
{
    TStringGrid g;
    g.SetColCount(3);
    g.SetCell(2, 0, QStringLiteral("old"));
    // The quoted field keeps its comma and blank, the fourth field has no column and is dropped,
    // and the old text of column 2 is overwritten.
    g.SetRowText(0, QStringLiteral("序号,\"席位, 名称\",买入额,extra"));
    QCOMPARE(g.Cell(0, 0), QStringLiteral("序号"));
    QCOMPARE(g.Cell(1, 0), QStringLiteral("席位, 名称"));
    QCOMPARE(g.Cell(2, 0), QStringLiteral("买入额"));
    QVERIFY(g.Cell(3, 0).isEmpty()); // beyond the column count
    QCOMPARE(g.ColumnOf(QStringLiteral("买入额")), 2);
    // An unknown caption gives -1.
    QCOMPARE(g.ColumnOf(QStringLiteral("nope")), -1);
}

void TestGrid::sort_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("descending");
    // Zero-valued keys may come out in either order, so the test compares them as "0".
    QTest::addColumn<QStringList>("expected"); // "0" stands for either zero-valued key
    QTest::newRow("numeric ascending, junk counts as 0")
        << QStringList{"10", "9", "abc", ""} << true << false << QStringList{"0", "0", "9", "10"};
    QTest::newRow("numeric descending with negatives")
        << QStringList{"-1.5", "3", "12.25", "0.00", "-20"} << true << true
        << QStringList{"12.25", "3", "0", "-1.5", "-20"};
    // The empty key comes back as a single blank and sorts first, because a blank is below every
    // digit. Byte order puts "10" before "9".
    QTest::newRow("text ascending by bytes")
        << QStringList{"10", "9", "abc", ""} << false << false << QStringList{" ", "10", "9", "abc"};
    QTest::newRow("text descending, dates newest first")
        << QStringList{"2024-01-05", "2023-12-29", "2024-03-01", "2024-01-05"} << false << true
        << QStringList{"2024-03-01", "2024-01-05", "2024-01-05", "2023-12-29"};
    // 啊 (B0A1) < 白 (B0D7) < 中 (D6D0) in GBK; in UTF-16 中 (4E2D) would come first.
    QTest::newRow("Chinese text in GBK order")
        << QStringList{"中", "白", "啊"} << false << false << QStringList{"啊", "白", "中"};
    QTest::newRow("prefix comes first") << QStringList{"ab", "a", "abc"} << false << false
                                        << QStringList{"a", "ab", "abc"};
}

void TestGrid::sort()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, numeric);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    TStringGrid g = GridOfKeys(keys);
    // SortGrid takes the grid, the key column, the first and last row, numeric and descending.
    SortGrid(g, 1, 1, keys.size(), numeric, descending);
    QStringList got = Column(g, 1);
    // Maps every zero-valued key to "0", since their relative order is not fixed.
    if (numeric)
        for (QString &k : got)
            if (GridNumber(k) == 0)
                k = QStringLiteral("0");
    QCOMPARE(got, expected);
    QCOMPARE(g.Cell(1, 0), QStringLiteral("值")); // row 0 never moves
}

void TestGrid::sortLeavesRowsOutsideTheRangeAlone_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<QStringList>("expected");
    // With lo equal to hi, or lo above hi, nothing moves. With 2 to 4, only the keys 1, 4, 2 are
    // sorted, to 1, 2, 4, while the first and last rows keep 5 and 3.
    QTest::newRow("lo = hi") << 1 << 1 << QStringList{"5", "1", "4", "2", "3"};
    QTest::newRow("lo > hi") << 5 << 3 << QStringList{"5", "1", "4", "2", "3"};
    QTest::newRow("middle range") << 2 << 4 << QStringList{"5", "1", "2", "4", "3"};
}

void TestGrid::sortLeavesRowsOutsideTheRangeAlone()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(QStringList, expected);
    TStringGrid g = GridOfKeys({"5", "1", "4", "2", "3"});
    SortGrid(g, 1, lo, hi, true, false);
    QCOMPARE(Column(g, 1), expected);
}

void TestGrid::exchangedRowsKeepTheirCells()
{
    TStringGrid g;
    g.SetColCount(3);
    g.SetRowText(0, QStringLiteral("序号,名称,值"));
    g.SetCell(0, 1, QStringLiteral("a"));
    g.SetCell(2, 1, QStringLiteral("1")); // column 1 left empty
    g.SetCell(0, 2, QStringLiteral("b"));
    g.SetCell(1, 2, QStringLiteral("B"));
    g.SetCell(2, 2, QStringLiteral("2"));
    g.SetRowCount(3);
    // Sorting by column 2 in descending order swaps the two rows.
    SortGrid(g, 2, 1, 2, true, true);
    QCOMPARE(g.RowText(1), QStringLiteral("b,B,2"));
    // The empty cell travelled with its row and came back as a single blank.
    QCOMPARE(g.Cell(0, 2), QStringLiteral("a"));
    QCOMPARE(g.Cell(1, 2), QStringLiteral(" "));
    QCOMPARE(g.Cell(2, 2), QStringLiteral("1"));
}

void TestGrid::sortsLargeGridsCorrectly()
{
    // Many equal keys and a reversed run: the partitioning must stay in range and end sorted.
    QStringList keys;
    // Every third key is 7 and the rest form falling runs of remainders mod 97: many ties and
    // reversed runs in 5000 rows.
    for (int i = 0; i < 5000; ++i)
        keys << QString::number(i % 3 == 0 ? 7 : (5000 - i) % 97);
    TStringGrid g = GridOfKeys(keys);
    SortGrid(g, 1, 1, keys.size(), true, false);
    double prev = -1;
    QSet<QString> tags;
    for (int r = 1; r <= keys.size(); ++r) {
        const double v = GridNumber(g.Cell(1, r));
        QVERIFY(v >= prev);
        prev = v;
        // Collecting the tags checks that no row was lost or duplicated by the swaps.
        tags.insert(g.Cell(0, r));
    }
    QCOMPARE(tags.size(), keys.size()); // every row is still there once
}

void TestGrid::cellLook_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TRgb>("color");
    QTest::addColumn<bool>("right");
    using namespace GridColors;
    QTest::newRow("negative change") << "涨跌幅" << "-3.20" << false << "-3.20%" << Fall << true;
    QTest::newRow("zero change") << "涨跌幅" << "0.00" << false << "0.00%" << Neutral << true;
    QTest::newRow("positive net buy") << "净买入额" << "12.00" << false << "12.00" << Rise << true;
    QTest::newRow("direction buy") << "异动方向" << "买入" << false << "买入" << Rise << false;
    QTest::newRow("direction sell") << "异动方向" << "卖出" << false << "卖出" << Fall << false;
    QTest::newRow("buy success rate") << "买入成功率" << "66.67" << false << "66.67%" << Rise << true;
    QTest::newRow("last listing date") << "最后上榜日期" << "2024-01-05" << false << "2024-01-05" << Neutral << false;
    QTest::newRow("code") << "代码" << "600000" << false << "600000" << Code << false;
    QTest::newRow("name") << "名称" << "浦发银行" << false << "浦发银行" << Name << false;
    QTest::newRow("seat name is a name") << "席位名称" << "买卖营业部" << false << "买卖营业部" << Name << false;
    // With row 7 passed to CellLook, a blank row-number cell shows "7". The header case below
    // keeps the blank.
    QTest::newRow("row number") << "序号" << " " << false << "7" << Neutral << false;
    QTest::newRow("ratio") << "介入比例" << "0" << false << "0%" << Neutral << true;
    // An empty cell in a percent column gets no sign.
    QTest::newRow("empty ratio cell gets no percent") << "介入比例" << "" << false << "" << Neutral << true;
    QTest::newRow("count right-aligned") << "上榜次数" << "3" << false << "3" << Neutral << true;
    QTest::newRow("header: no percent, header colour") << "涨跌幅" << "涨跌幅" << true << "涨跌幅" << Header << false;
    QTest::newRow("header: no row number") << "序号" << " " << true << " " << Header << false;
}

void TestGrid::cellLook()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, header);
    QFETCH(QString, shown);
    QFETCH(TRgb, color);
    QFETCH(bool, right);
    const TCellLook look = CellLook(caption, text, 7, header);
    QCOMPARE(look.text, shown);
    QVERIFY(look.color == color);
    QCOMPARE(look.rightAligned, right);
    QCOMPARE(look.paintBackground, !header);
}

void TestGrid::userSort_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("sorted");

    // Each case sets its own caption on column 1 before sorting. When every non-blank key is a
    // number, keys sort by value, so -2.50 < 9.00 < 10.00 < 100.00, not "10.00" before "9.00".
    QTest::newRow("numbers by value, not as texts")
        << "买入额" << QStringList{"9.00", "10.00", "-2.50", "100.00"} << false << QStringList{"-2.50", "9.00", "10.00", "100.00"};
    QTest::newRow("numbers reversed") << "买入额" << QStringList{"9.00", "10.00", "-2.50"} << true << QStringList{"10.00", "9.00", "-2.50"};
    // Blank and empty cells go last whichever way the sort runs.
    QTest::newRow("empty cells last in both orders")
        << "买入额" << QStringList{" ", "3", "", "1"} << true << QStringList{"3", "1", " ", ""};
    // One key that is not a number makes the whole column sort as text, so "10" comes before "9".
    QTest::newRow("one text makes a text column") << "备注" << QStringList{"10", "9", "abc"} << false << QStringList{"10", "9", "abc"};
    QTest::newRow("codes as texts") << "代码" << QStringList{"600000", "000001", "300001"} << false
                                    << QStringList{"000001", "300001", "600000"};
    QTest::newRow("dates as texts") << "最后上榜日期" << QStringList{"2024-03-15", "2023-12-01", "2024-01-05"} << true
                                    << QStringList{"2024-03-15", "2024-01-05", "2023-12-01"};
    // 平安 (ping) < 浦发 (pu) < 特锐德 (te) < 招商 (zhao), whatever their code points say.
    QTest::newRow("Chinese by pinyin") << "名称" << QStringList{"招商银行", "特锐德", "浦发银行", "平安银行"} << false
                                       << QStringList{"平安银行", "浦发银行", "特锐德", "招商银行"};
}

void TestGrid::userSort()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, keys);
    QFETCH(bool, descending);
    QFETCH(QStringList, sorted);
    TStringGrid g = GridOfKeys(keys);
    g.SetCell(1, 0, caption);
    // SortedRows gives the source rows in their new order, and MoveRows puts them there from row 1
    // down.
    g.MoveRows(1, SortedRows(g, 1, descending));
    QCOMPARE(Column(g, 1), sorted);
    // Every row moved with its tag.
    for (int r = 1; r < g.RowCount(); ++r)
        QCOMPARE(keys.at(g.Cell(0, r).mid(1).toInt()), g.Cell(1, r));
}

void TestGrid::moveRowsKeepsCellsAsTheyAre()
{
    TStringGrid g = GridOfKeys({"b", "", "a"});
    // The new rows 1 to 3 are the old rows 3, 1 and 2: b, "", a becomes a, b, "". Unlike SortGrid,
    // MoveRows leaves the empty cell empty.
    g.MoveRows(1, {3, 1, 2});
    QCOMPARE(Column(g, 1), (QStringList{"a", "b", ""})); // no blank where a cell was empty
    QCOMPARE(Column(g, 0), (QStringList{"r2", "r0", "r1"}));
    QCOMPARE(g.Cell(1, 0), QStringLiteral("值"));
    // Ties keep their order: a stable sort, unlike the views' quicksort.
    TStringGrid t = GridOfKeys({"1", "2", "1", "2", "1"});
    // Keys 1, 2, 1, 2, 1 in descending order: the 2s of r1 and r3 come first, then the 1s of r0,
    // r2 and r4, each group in its old order.
    t.MoveRows(1, SortedRows(t, 1, true));
    QCOMPARE(Column(t, 0), (QStringList{"r1", "r3", "r0", "r2", "r4"}));
}

void TestGrid::amountText_data()
{
    QTest::addColumn<double>("yuan");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    // Unit 0 is yuan, 1 is wan (÷10 000) and 2 is yi (÷100 000 000), always with two decimals and
    // thousands separators. For example, 123456789 / 10000 = 12345.6789 gives "12,345.68".
    QTest::newRow("yuan") << 1234567.891 << 0 << "1,234,567.89";
    QTest::newRow("wan") << 1234567.891 << 1 << "123.46";
    QTest::newRow("wan, thousands") << 123456789.0 << 1 << "12,345.68";
    QTest::newRow("yi") << 123456789.0 << 2 << "1.23";
    QTest::newRow("negative") << -98765432.1 << 1 << "-9,876.54";
    QTest::newRow("small") << 999.0 << 0 << "999.00";
    // -1 / 100000000 rounds to zero and is shown without a minus sign.
    QTest::newRow("rounds to zero: no minus") << -1.0 << 2 << "0.00";
}

void TestGrid::amountText()
{
    QFETCH(double, yuan);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QCOMPARE(AmountText(yuan, TAmountUnit(unit)), shown);
}

void TestGrid::amountsInUnits_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("header");
    // In unit 0 the stored text is drawn as it is. Other units reformat the amount and add the
    // unit to the caption.
    QTest::newRow("yuan draws the stored text") << "买入额" << "1234567.80" << 0 << "1234567.80" << "买入额";
    QTest::newRow("seat amount in wan") << "买入额" << "1234567.80" << 1 << "123.46" << "买入额(万)";
    QTest::newRow("seat amount in yi") << "席位总买额" << "123456789.00" << 2 << "1.23" << "席位总买额(亿)";
    QTest::newRow("net buy keeps its sign") << "净买入额" << "-50000.00" << 1 << "-5.00" << "净买入额(万)";
    // Turnover is stored in wan, so yi divides it by 10000 only: 300000 gives 30.00.
    QTest::newRow("turnover is stored in wan") << "成交额" << "300000" << 2 << "30.00" << "成交额(亿)";
    QTest::newRow("turnover in wan gets separators") << "当日成交额" << "300000" << 1 << "300,000.00" << "当日成交额(万)";
    QTest::newRow("prices stay") << "收盘价" << "11.33" << 2 << "11.33" << "收盘价";
    QTest::newRow("counts stay") << "上榜次数" << "3" << 1 << "3" << "上榜次数";
    QTest::newRow("a text in an amount column stays") << "买入额" << "-" << 1 << "-" << "买入额(万)";
}

void TestGrid::amountsInUnits()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QFETCH(QString, header);
    const TCellLook look = CellLook(caption, text, 3, false, TAmountUnit(unit));
    QCOMPARE(look.text, shown);
    // The colour still follows the stored number.
    QVERIFY(look.color == CellLook(caption, text, 3, false).color);
    QCOMPARE(AmountCaption(caption, TAmountUnit(unit)), header);
}

void TestGrid::holdingsAmountsInUnits_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("header");
    // 股份金额(万) is stored in yuan. In unit 0 it is shown in wan without separators, in unit 1 with
    // separators, and in unit 2 the caption switches to (亿): 123456789 / 100000000 gives 1.23.
    QTest::newRow("ranking as always") << "股份金额(万)" << "123456789" << 0 << "12345.68" << "股份金额(万)";
    QTest::newRow("ranking in wan") << "股份金额(万)" << "123456789" << 1 << "12,345.68" << "股份金额(万)";
    QTest::newRow("ranking in yi") << "股份金额(万)" << "123456789" << 2 << "1.23" << "股份金额(亿)";
    // 变动金额(万) is stored in wan. In unit 0 the stored text stays as it is; in unit 2, 25000 / 10000
    // gives 2.50.
    QTest::newRow("change list as always") << "变动金额(万)" << "-1234.5" << 0 << "-1234.5" << "变动金额(万)";
    QTest::newRow("change list in wan") << "变动金额(万)" << "-1234.5" << 1 << "-1,234.50" << "变动金额(万)";
    QTest::newRow("change list in yi") << "变动金额(万)" << "25000" << 2 << "2.50" << "变动金额(亿)";
    QTest::newRow("prices stay") << "最新价" << "8.1" << 2 << "8.1" << "最新价";
}

void TestGrid::holdingsAmountsInUnits()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(QString, shown);
    QFETCH(QString, header);
    // The arguments after the text are row 2, not a header, not selected, and the unit.
    QCOMPARE(HoldingsCellLook(caption, text, 2, false, false, TAmountUnit(unit)).text, shown);
    QCOMPARE(AmountCaption(caption, TAmountUnit(unit)), header);
}

void TestGrid::copiedAndExportedTexts()
{
    TStringGrid g;
    g.SetColCount(4);
    g.SetRowText(0, QStringLiteral("序号,名称,买入额,备注"));
    // The 序号 cells hold blank placeholders, one name holds a tab, and the note cells hold a comma
    // and double quotes.
    const QStringList rows[] = {{" ", "甲证券", "1234.50", "a,b"}, {" ", "乙\t证券", "-5.00", "say \"hi\""}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetCell(c, r + 1, rows[r].at(c));
    g.SetRowCount(3);
    // The exports read cells through this callback; here it returns the stored text rather than
    // the drawn text.
    const TCellText stored = [&g](int c, int r) { return StoredCellText(g, c, r); };
    // The caption row is not a data row.
    QCOMPARE(GridDataRows(g), (std::vector<int>{1, 2}));
    // The clipboard: tab-separated, row numbers for the placeholders, tabs inside cells as blanks.
    QCOMPARE(GridTabText(g, {2}, false, stored), QStringLiteral("2\t乙 证券\t-5.00\tsay \"hi\"\n"));
    // Passing true adds the caption line first.
    QCOMPARE(GridTabText(g, GridDataRows(g), true, stored),
             QStringLiteral("序号\t名称\t买入额\t备注\n1\t甲证券\t1234.50\ta,b\n2\t乙 证券\t-5.00\tsay \"hi\"\n"));
    // CSV: quoted fields, CR LF, UTF-8 with its byte-order mark or GBK.
    const QString csv = QStringLiteral("序号,名称,买入额,备注\r\n1,甲证券,1234.50,\"a,b\"\r\n2,乙\t证券,-5.00,\"say \"\"hi\"\"\"\r\n");
    const QByteArray utf8 = GridCsv(g, GridDataRows(g), TCsvEncoding::Utf8Bom, stored);
    QVERIFY(utf8.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(utf8.mid(3)), csv);
    QCOMPARE(FromGbk(GridCsv(g, GridDataRows(g), TCsvEncoding::Gbk, stored)), csv);
    // A GBK export has no byte-order mark, so its first four bytes are the first caption's two
    // characters in GBK.
    QCOMPARE(GridCsv(g, {1}, TCsvEncoding::Gbk, stored).left(4), ToGbk(QStringLiteral("序号")));
    // A line break inside a field also makes it quoted.
    QCOMPARE(CsvField(QStringLiteral("x\ny")), QStringLiteral("\"x\ny\""));
}

void TestGrid::emptyGridExportsItsCaptionsOnly()
{
    TStringGrid g;
    // Leaves two columns and the one empty row that the next check finds to hold no data.
    ClearGrid(g, 2, 0);
    g.SetRowText(0, QStringLiteral("序号,名称"));
    QVERIFY(GridDataRows(g).empty());
    const TCellText stored = [&g](int c, int r) { return StoredCellText(g, c, r); };
    // Only the caption line is written, still ended by a line break.
    QCOMPARE(GridTabText(g, GridDataRows(g), true, stored), QStringLiteral("序号\t名称\n"));
}

QTEST_GUILESS_MAIN(TestGrid)
#include "tst_grid.moc"
