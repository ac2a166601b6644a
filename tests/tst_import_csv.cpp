// The importer's reading of exports: CSV shapes and encodings, field values, kinds of export, text fields.
#include "import/CsvReader.h"
#include "import/DataSetFiles.h"
#include "import/ExportKinds.h"
#include "import/FieldValues.h"
#include "import/SeatNames.h"

#include <QStringEncoder>
#include <QTest>

// Tests the importer's reading layer on in-memory input, without touching the file system.
// TCsvReader is opened on raw bytes and stepped row by row with Next(). The free functions
// ParseYmd, ParseNumber, ParseCode, RecogniseKind, GbkFieldBytes, SeatKey and IsSharedSeat are fed
// single fields or headers. Every reader is named f.csv so that error messages can be compared in
// full. Each check is a data-driven pair of slots, the _data slot supplying rows to its test slot.
class TestImportCsv : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void errors_data();
    void errors();
    void dates_data();
    void dates();
    void numbers_data();
    void numbers();
    void codes_data();
    void codes();
    void kinds_data();
    void kinds();
    void gbkFields_data();
    void gbkFields();
    void seatKeys_data();
    void seatKeys();

private:
    // The rows of a reader after its header, each as its fields joined by "|".
    static QStringList Rows(TCsvReader &csv)
    {
        QStringList rows;
        // Rows are collected while Next() returns Row. Any other status ends the loop, so a bad
        // row stops collection here; errors() tests those statuses instead.
        while (csv.Next() == TCsvReader::Row) {
            QStringList fields;
            for (int i = 0; i < csv.FieldCount(); ++i)
                fields << QString::fromUtf8(csv.Field(i));
            // Line() is the row's first line, so a field holding a line break leaves a gap, as in
            // the quoted case where rows 3 and 5 follow each other.
            rows << QStringLiteral("%1:%2").arg(csv.Line()).arg(fields.join(u'|'));
        }
        return rows;
    }
    static QByteArray Gbk(const QString &s)
    {
        QStringEncoder enc("GBK");
        return enc.encode(s);
    }
};

void TestImportCsv::shapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows"); // line:fields

    const QString text = QStringLiteral("代码,名称\n600001,甲乙银行\n000002,东方明珠星\n");
    QTest::newRow("UTF-8, LF") << text.toUtf8() << "UTF-8" << QStringList{"代码", "名称"}
                               << QStringList{"2:600001|甲乙银行", "3:000002|东方明珠星"};
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8 with BOM"
                                    << QStringList{"代码", "名称"} << QStringList{"2:600001|甲乙银行", "3:000002|东方明珠星"};
    QTest::newRow("GBK, CRLF") << Gbk(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))) << "GBK" << QStringList{"代码", "名称"}
                               << QStringList{"2:600001|甲乙银行", "3:000002|东方明珠星"};
    // Builds UTF-16 little-endian by hand: the FF FE byte order mark, then the low byte and the
    // high byte of each code unit.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    QTest::newRow("UTF-16 with BOM") << utf16 << "UTF-16" << QStringList{"代码", "名称"}
                                     << QStringList{"2:600001|甲乙银行", "3:000002|东方明珠星"};
    QTest::newRow("quoted commas, quotes and line breaks")
        << QByteArray("a,b\n\"x,y\",\"say \"\"hi\"\"\"\n\"two\nlines\",z\nlast,row") << "UTF-8" << QStringList{"a", "b"}
        << QStringList{"2:x,y|say \"hi\"", "3:two\nlines|z", "5:last|row"};
    QTest::newRow("empty lines, blanks around header names, empty fields")
        << QByteArray("\n\n a , b \r\n\r\n1,\n,2\n\n") << "UTF-8" << QStringList{"a", "b"} << QStringList{"5:1|", "6:|2"};
    // An unnamed first column is kept as an empty header name.
    QTest::newRow("a pandas index column") << QByteArray(",ts_code\n0,600001.SH\n") << "UTF-8" << QStringList{"", "ts_code"}
                                           << QStringList{"2:0|600001.SH"};
}

void TestImportCsv::shapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    TCsvReader csv;
    QVERIFY2(csv.Open(bytes, QStringLiteral("f.csv")), qPrintable(csv.Error()));
    // Encoding() reports the detected encoding, including whether a BOM was present.
    QCOMPARE(csv.Encoding(), encoding);
    QCOMPARE(csv.Header(), header);
    QCOMPARE(Rows(csv), rows);
}

void TestImportCsv::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Each message carries the reader's name and, for row errors, the line number.
    QTest::newRow("cut inside a quoted field") << QByteArray("a,b\n1,2\n3,\"cut") << "f.csv:3: the file ends inside a quoted field: it is cut short";
    QTest::newRow("cut mid-line") << QByteArray("a,b,c\n1,2,3\n4,5") << "f.csv:3: 2 fields where the header has 3: the line is cut short";
    QTest::newRow("too many fields") << QByteArray("a,b\n1,2,3\n") << "f.csv:2: 3 fields where the header has 2";
    QTest::newRow("text after a closing quote") << QByteArray("a,b\n\"1\"x,2\n") << "f.csv:2: text after the closing quote of a quoted field";
    // These two cases fail in Open itself; the others fail later in Next().
    QTest::newRow("neither UTF-8 nor GBK") << QByteArray("a,b\n\xFF\xFF,1\n") << "f.csv: neither UTF-8 nor GBK text";
    QTest::newRow("empty") << QByteArray("\r\n\n") << "f.csv: empty file: no header row";
}

void TestImportCsv::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TCsvReader csv;
    // Errors found while opening are reported by Open and Error() alone, with no rows to read.
    if (!csv.Open(bytes, QStringLiteral("f.csv"))) {
        QCOMPARE(csv.Error(), message);
        return;
    }
    TCsvReader::TStatus s;
    while ((s = csv.Next()) == TCsvReader::Row) {
    }
    // The first status other than Row must be BadRow, with its message in Error().
    QCOMPARE(s, TCsvReader::BadRow);
    QCOMPARE(csv.Error(), message);
    // Reading goes on after a bad row, and ends.
    while ((s = csv.Next()) != TCsvReader::End) {
    }
}

void TestImportCsv::dates_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("ymd"); // 0: not a date
    QTest::newRow("yyyymmdd") << QByteArray("20240105") << 20240105;
    QTest::newRow("dashes") << QByteArray("2024-01-05") << 20240105;
    QTest::newRow("slashes") << QByteArray("2024/01/05") << 20240105;
    // Blanks around the date and a time part after it are accepted.
    QTest::newRow("with a time") << QByteArray(" 2024-01-05 00:00:00 ") << 20240105;
    QTest::newRow("leap day") << QByteArray("20240229") << 20240229;
    // 2023 is not a leap year, so the date is refused, not moved on to another day.
    QTest::newRow("no such day") << QByteArray("20230229") << 0;
    // Month and day must have two digits each.
    QTest::newRow("short parts") << QByteArray("2024-1-5") << 0;
    QTest::newRow("text") << QByteArray("yesterday") << 0;
    QTest::newRow("digits after") << QByteArray("202401051") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestImportCsv::dates()
{
    QFETCH(QByteArray, field);
    QFETCH(int, ymd);
    qint32 got = 0;
    QCOMPARE(ParseYmd(field, got), ymd != 0);
    if (ymd)
        QCOMPARE(got, ymd);
}

void TestImportCsv::numbers_data()
{
    QTest::addColumn<QByteArray>("field");
    // ok says the field parsed; present says a value was given.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << QByteArray("12345.67") << true << true << 12345.67;
    QTest::newRow("exponent") << QByteArray("1.5e3") << true << true << 1500.0;
    QTest::newRow("plus and blanks") << QByteArray(" +2 ") << true << true << 2.0;
    QTest::newRow("negative") << QByteArray("-300") << true << true << -300.0;
    // Empty, NaN and None parse fine but carry no value, which keeps an undisclosed amount apart
    // from a bad field.
    QTest::newRow("empty: not disclosed") << QByteArray("") << true << false << 0.0;
    QTest::newRow("NaN: not disclosed") << QByteArray("NaN") << true << false << 0.0;
    QTest::newRow("None: not disclosed") << QByteArray("None") << true << false << 0.0;
    QTest::newRow("letters") << QByteArray("12a") << false << false << 0.0;
    // A thousands separator makes the field bad rather than being skipped.
    QTest::newRow("thousands separator") << QByteArray("1,000") << false << false << 0.0;
    QTest::newRow("infinite") << QByteArray("inf") << false << false << 0.0;
}

void TestImportCsv::numbers()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, ok);
    QFETCH(bool, present);
    QFETCH(double, value);
    bool good = false;
    const std::optional<double> v = ParseNumber(field, good);
    QCOMPARE(good, ok);
    // The optional is empty for an undisclosed or bad field; otherwise it holds the value.
    QCOMPARE(v.has_value(), present);
    if (present)
        QCOMPARE(*v, value);
}

void TestImportCsv::codes_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("code"); // empty: no code
    QTest::newRow("Tushare Shanghai") << QByteArray("600001.SH") << "600001";
    QTest::newRow("Tushare Shenzhen") << QByteArray("000002.SZ") << "000002";
    QTest::newRow("STAR market") << QByteArray("688001.SH") << "688001";
    QTest::newRow("Beijing") << QByteArray("920001.BJ") << "920001";
    // A market prefix is dropped, as a suffix is.
    QTest::newRow("prefix") << QByteArray("sz000002") << "000002";
    // A short number is padded with leading zeros to six digits.
    QTest::newRow("read as a number") << QByteArray("2") << "000002";
    // Letters are allowed inside a six-character code.
    QTest::newRow("index code") << QByteArray("1A0001") << "1A0001";
    QTest::newRow("seven digits") << QByteArray("6000011") << "";
    QTest::newRow("blank inside") << QByteArray("600 001") << "";
    QTest::newRow("empty") << QByteArray("") << "";
    // A code that does not end up as six characters is refused.
    QTest::newRow("Hong Kong") << QByteArray("HK00700.HK") << "";
}

void TestImportCsv::codes()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, code);
    QString got;
    QCOMPARE(ParseCode(field, got), !code.isEmpty());
    if (!code.isEmpty())
        QCOMPARE(got, code);
}

void TestImportCsv::kinds_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("kind"); // empty: none
    QTest::addColumn<QString>("missing");
    QTest::newRow("top_inst") << "trade_date,ts_code,exalter,side,buy,buy_rate,sell,sell_rate,net_buy,reason" << "top_inst" << "";
    // Column order and extra columns do not matter.
    QTest::newRow("top_inst in another order, with extra columns") << "reason,foo,side,exalter,sell,buy,ts_code,trade_date"
                                                                   << "top_inst" << "";
    // A top_inst header is still recognised with exalter missing, and MissingColumns names the
    // gap; badInput's missing-column message rests on this.
    QTest::newRow("top_inst without exalter") << "trade_date,ts_code,side,buy,sell,reason" << "top_inst" << "exalter";
    QTest::newRow("top_list") << "trade_date,ts_code,name,close,pct_change,turnover_rate,amount,l_sell,l_buy,l_amount,"
                                 "net_amount,net_rate,amount_rate,float_values,reason" << "top_list" << "";
    QTest::newRow("daily") << "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount" << "daily" << "";
    QTest::newRow("stock_basic") << "ts_code,symbol,name,area,industry,list_date" << "stock_basic" << "";
    QTest::newRow("daily_basic") << "ts_code,trade_date,close,turnover_rate,total_share,float_share,free_share"
                                 << "daily_basic" << "";
    // daily_basic is also recognised without float_share.
    QTest::newRow("daily_basic without float_share") << "ts_code,trade_date,close,total_share" << "daily_basic" << "float_share";
    QTest::newRow("stk_holdertrade") << "ts_code,ann_date,holder_name,holder_type,in_de,change_vol,change_ratio,after_share,"
                                        "after_ratio,avg_price,total_share,begin_date,close_date" << "stk_holdertrade" << "";
    QTest::newRow("stock_lhb_yyb_detail_em") << "序号,营业部代码,营业部名称,营业部简称,交易日期,股票代码,股票名称,涨跌幅,买入金额,卖出金额,净额,上榜原因"
                                             << "stock_lhb_yyb_detail_em" << "";
    QTest::newRow("stock_zh_a_hist") << "日期,股票代码,开盘,收盘,最高,最低,成交量,成交额,振幅,涨跌幅,涨跌额,换手率"
                                     << "stock_zh_a_hist" << "";
    QTest::newRow("stock_hold_management_detail_em")
        << "日期,代码,名称,变动人,变动股数,成交均价,变动金额,变动原因,变动比例,变动后持股数,持股种类,董监高人员姓名,职务,变动人与董监高的关系,开始时持有,结束后持有"
        << "stock_hold_management_detail_em" << "";
    QTest::newRow("unknown") << "date,open,close" << "" << "";
}

void TestImportCsv::kinds()
{
    QFETCH(QString, header);
    QFETCH(QString, kind);
    QFETCH(QString, missing);
    const QStringList columns = header.split(u',');
    // RecogniseKind returns null when no kind matches.
    const TExportSchema *schema = RecogniseKind(columns);
    QCOMPARE(schema ? schema->Name : QString(), kind);
    // For an unknown header, the help text must list top_inst's columns.
    if (schema)
        QCOMPARE(MissingColumns(*schema, columns).join(u','), missing);
    else
        QVERIFY(UnknownKindText(QStringLiteral("x.csv"), columns).contains(QStringLiteral("top_inst: trade_date,ts_code,exalter")));
}

void TestImportCsv::gbkFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("stored");
    // Width 8 holds four two-byte GBK characters.
    QTest::newRow("four characters fill the name") << "甲乙银行" << 8 << "甲乙银行";
    QTest::newRow("a fifth character is cut") << "东方明珠星" << 8 << "东方明珠";
    // *ST takes 3 bytes and 金山 4 more, making 7. 股 would need bytes 8 and 9, so it is dropped
    // whole and one byte is left unused.
    QTest::newRow("never inside a character") << "*ST金山股" << 8 << "*ST金山";
    // 2 + 4 + 1 = 7 bytes, which fits within 8.
    QTest::newRow("letters and characters") << "AB中文C" << 8 << "AB中文C";
    // 32 characters of two bytes each fill the 64 bytes exactly.
    QTest::newRow("a 64-byte seat name") << "中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部" << 64
                                         << "中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部";
    // The extra letter would be byte 65, so it is cut.
    QTest::newRow("a longer seat name") << "中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部A" << 64
                                        << "中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部";
}

void TestImportCsv::gbkFields()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, stored);
    const QByteArray field = GbkFieldBytes(text, width);
    // The field is always exactly width bytes.
    QCOMPARE(field.size(), width);
    // The field is decoded up to its first NUL, or whole when it is full.
    QByteArray kept = field.left(field.indexOf('\0') < 0 ? width : field.indexOf('\0'));
    QStringDecoder dec("GBK");
    QCOMPARE(QString(dec.decode(kept)), stored);
    // No decoding error means no character was split at the cut.
    QVERIFY(!dec.hasError());
}

void TestImportCsv::seatKeys_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("full-width and half-width parentheses") << "招商证券深圳（福田）营业部" << "招商证券深圳(福田)营业部" << true;
    // Ordinary blanks and a trailing full-width blank are all ignored by SeatKey.
    QTest::newRow("blanks") << " 招商证券 深圳营业部　" << "招商证券深圳营业部" << true;
    QTest::newRow("full-width letters") << "ＡＢ证券营业部" << "AB证券营业部" << true;
    QTest::newRow("other seats") << "招商证券深圳营业部" << "招商证券广州营业部" << false;
}

void TestImportCsv::seatKeys()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SeatKey(a) == SeatKey(b), same);
    // The shared seats are recognised by name, even with a trailing blank.
    QVERIFY(IsSharedSeat(QStringLiteral("机构专用")));
    QVERIFY(IsSharedSeat(QStringLiteral("深股通专用")));
    QVERIFY(IsSharedSeat(QStringLiteral("沪股通专用 ")));
    // None of the a names in the rows above is a shared seat.
    QVERIFY(!IsSharedSeat(a));
}

QTEST_GUILESS_MAIN(TestImportCsv)
#include "tst_import_csv.moc"
