// The data store: loading the images, record counts, missing-file messages, lookups, bars and dates.
#include "Fixture.h"

#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/BarCache.h"
#include "data/Dates.h"
#include "data/ImageFile.h"
#include "data/Stock.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

#include <cstdio>

// Each private slot is one QtTest case, and each slot ending in _data adds rows for the slot of
// the same name, which QtTest then runs once per row. Stock and Json are shared objects that every
// case reads and loads through, so state left by one case can reach the next.
class TestStock : public QObject
{
    Q_OBJECT

private slots:
    void missingFileMessages_data();
    void missingFileMessages();
    void wholeRecordsOnly();
    void loadedImagesAreNotReloaded();
    void emptyKeyReadsUnscrambledFiles();
    void damagedFileKeepsWhatInflated();
    void largeFileLoadsAsReadWhole();
    void dataFileInflatesAsZlibDoes_data();
    void dataFileInflatesAsZlibDoes();
    void scrambleFromAnyGroup_data();
    void scrambleFromAnyGroup();
    void failedFileIsNotReadAgainUntilItChanges();
    void textFields();
    void codeAndSeatLookups();
    void finance();
    void marketOf_data();
    void marketOf();
    void dayBar_data();
    void dayBar();
    void dayBarEdgeFiles();
    void dayBarReadsTheFileAnew();
    void barCacheFollowsTheFile_data();
    void barCacheFollowsTheFile();
    void barCacheDropsTheLeastRecentlyUsed();
    void newestBarsAreKeptByThemselves();
    void searchOnFromAnEarlierAnswer();
    void madeFromTheTablesAsTheyAre();
    void dates();
    void validDatesAsTheCalendarHasThem();
    void dayWindow_data();
    void dayWindow();
    void indexOfComma_data();
    void indexOfComma();
};

void TestStock::missingFileMessages_data()
{
    // The three flags say which of the code, seat and record files stay usable. The expected text
    // is the one message MissingMessage gives, empty when all three load.
    QTest::addColumn<bool>("code");
    QTest::addColumn<bool>("yyb");
    QTest::addColumn<bool>("lhb");
    QTest::addColumn<QString>("message");
    QTest::newRow("all present") << true << true << true << QString();
    // With all three files gone only the code file's message comes back, so the check stops at the
    // first table that fails.
    QTest::newRow("no code") << false << false << false << QStringLiteral("缺少代码数据文件！");
    QTest::newRow("no seats") << true << false << false << QStringLiteral("缺少营业部数据文件！");
    QTest::newRow("no records") << true << true << false << QStringLiteral("缺少龙虎榜数据文件！");
    // The code file is missing while the other two are present, and its message is still the
    // answer, so code is checked before seats and records.
    QTest::newRow("code first") << false << true << true << QStringLiteral("缺少代码数据文件！");
}

void TestStock::missingFileMessages()
{
    QFETCH(bool, code);
    QFETCH(bool, yyb);
    QFETCH(bool, lhb);
    QFETCH(QString, message);
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    fx.WriteTables();
    // The code and record files are taken away by removing them. The seat file is instead
    // rewritten as a packed empty image, so an empty table must count as missing too.
    if (!code)
        QFile::remove(NativePath(Json.S(QStringLiteral("data.code"))));
    if (!yyb) // an empty file counts as a missing one
        WriteBytes(NativePath(Json.S(QStringLiteral("data.yyb"))), PackDataFile(QByteArray(), fx.Key()));
    if (!lhb)
        QFile::remove(NativePath(Json.S(QStringLiteral("data.lhb"))));
    Stock.LoadAll(fx.Key(), Json);
    QCOMPARE(Stock.MissingMessage(), message);
}

void TestStock::wholeRecordsOnly()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddStock(QStringLiteral("600001"), QStringLiteral("邯郸钢铁"));
    fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    fx.WriteTables();
    // Fifteen stray bytes follow two whole code records. CodeCount still comes out as 2, so a tail
    // too short for a record is dropped rather than counted.
    QByteArray codes = RecordBytes(fx.Codes) + QByteArray(15, 'x');
    WriteBytes(NativePath(Json.S(QStringLiteral("data.code"))), PackDataFile(codes, fx.Key()));
    // The same check for the record table, with 27 stray bytes after one whole record.
    QByteArray lhb = RecordBytes(fx.Records) + QByteArray(27, 'y');
    WriteBytes(NativePath(Json.S(QStringLiteral("data.lhb"))), PackDataFile(lhb, fx.Key()));
    // The finance file is read as written, with no packing. Eight bytes give a count of 0.
    WriteBytes(NativePath(Json.S(QStringLiteral("data.finance"))), QByteArray(8, 'h'));
    Stock.LoadAll(fx.Key(), Json);
    QCOMPARE(Stock.CodeCount(), 2);
    QCOMPARE(Stock.LhbCount(), 1);
    QCOMPARE(Stock.FinanceCount(), 0); // the header alone holds no record
    // Past the 8 header bytes there is room for one record, with 165 bytes left over, and the
    // count must come to exactly 1.
    WriteBytes(NativePath(Json.S(QStringLiteral("data.finance"))), QByteArray(8 + 166 + 165, 'h'));
    // The finance image must be emptied first, because loadedImagesAreNotReloaded shows that an
    // image already loaded is kept as it is on the next LoadAll.
    Stock.Finance.Clear();
    Stock.LoadAll(fx.Key(), Json);
    QCOMPARE(Stock.FinanceCount(), 1);
}

void TestStock::loadedImagesAreNotReloaded()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    // Load fills the images. After that, the tables are changed and written again on disk, and
    // LoadAll is called once more.
    fx.Load();
    fx.AddStock(QStringLiteral("600001"), QStringLiteral("邯郸钢铁"));
    fx.WriteTables();
    Stock.LoadAll(fx.Key(), Json);
    QCOMPARE(Stock.CodeCount(), 1); // the file changed on disk, the image did not
}

void TestStock::emptyKeyReadsUnscrambledFiles()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    // Packing with an empty key and loading with an empty key must give the records back as they
    // were written.
    WriteBytes(NativePath(Json.S(QStringLiteral("data.code"))), PackDataFile(RecordBytes(fx.Codes), QString()));
    Stock.LoadAll(QString(), Json);
    QCOMPARE(Stock.CodeCount(), 1);
    QCOMPARE(Stock.CodeText(0), QStringLiteral("600000"));
}

void TestStock::damagedFileKeepsWhatInflated()
{
    TFixture fx;
    // Four thousand codes make a stream long enough that its first half still inflates to some
    // whole records.
    for (int i = 0; i < 4000; ++i)
        fx.AddStock(QStringLiteral("6%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("某股"));
    QByteArray packed = PackDataFile(RecordBytes(fx.Codes), QString());
    // Cutting the packed bytes in half leaves a stream with no proper end. The count must fall
    // strictly between 0 and 4000, and record 0 must still read right.
    packed.truncate(packed.size() / 2); // cut short
    WriteBytes(NativePath(Json.S(QStringLiteral("data.code"))), packed);
    Stock.LoadAll(QString(), Json);
    QVERIFY(Stock.CodeCount() > 0 && Stock.CodeCount() < 4000);
    QCOMPARE(Stock.CodeText(0), QStringLiteral("600000"));

    // A wrong key inflates nothing: the image stays empty and counts as missing.
    Stock.Release();
    WriteBytes(NativePath(Json.S(QStringLiteral("data.code"))), PackDataFile(RecordBytes(fx.Codes), fx.Key()));
    // The file is packed with the fixture key but read with another one. The result is an empty
    // image, reported with the same message as a missing code file.
    Stock.LoadAll(QStringLiteral("wrong key"), Json);
    QCOMPARE(Stock.CodeCount(), 0);
    QCOMPARE(Stock.MissingMessage(), QStringLiteral("缺少代码数据文件！"));
}

void TestStock::largeFileLoadsAsReadWhole()
{
    // Incompressible content bigger than a read piece, and a key whose length does not divide the piece.
    TFixture fx;
    // The size is 3 MiB plus 13 bytes. Because it is not a power of two, the last read piece is a
    // short one.
    QByteArray plain(3 * 1024 * 1024 + 13, '\0');
    // A linear congruential step with the well-known rand() constants. Keeping only the top byte
    // of each state gives bytes that deflate hardly shrinks.
    quint32 x = 12345;
    for (char &c : plain) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    // Seven UTF-16 units long, one of them above 255. Seven divides no power-of-two piece size, so
    // the key wraps in the middle of pieces.
    const QString key = QStringLiteral("k\u4e2d7Lm9z"); // one unit above 255
    WriteBytes(QStringLiteral("big.dat"), PackDataFile(plain, key));
    TMemoryStream image;
    // The path is given with a leading ".\\" and a backslash, yet it must find the file that was
    // written as big.dat in the working directory.
    Stock.LoadImage(image, QStringLiteral(".\\big.dat"), key);
    QCOMPARE(image.Size(), plain.size());
    QVERIFY(image.Data == plain);
    // After the load the image is rewound, so readers start at its first byte.
    QCOMPARE(image.Position, 0);
}

namespace {

// zlib's own deflate of plain at a level, without the scramble.
QByteArray Deflated(const QByteArray &plain, int level)
{
    // compressBound gives the largest size deflate can produce. compress2 then lowers size to the
    // bytes it actually wrote, and the truncate cuts the buffer to that.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
              uLong(plain.size()), level);
    out.truncate(qsizetype(size));
    return out;
}

QByteArray Noise(qsizetype n, quint32 seed)
{
    // The same seed always gives the same bytes, so every data row is the same on each run.
    QByteArray b(n, '\0');
    QRandomGenerator rng(seed);
    for (char &c : b)
        c = char(rng.bounded(16) + 'a'); // compressible, but not to nothing
    return b;
}

// Writes bytes over a file in place: the same file (inode), not a new one.
bool Overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ReadWrite opens the file without truncating it, so the file stays the same one. The resize
    // then cuts off any old tail longer than the new bytes.
    return f.open(QIODevice::ReadWrite) && f.write(bytes) == bytes.size() && f.resize(bytes.size());
}

} // namespace

void TestStock::dataFileInflatesAsZlibDoes_data()
{
    QTest::addColumn<QByteArray>("stream"); // unscrambled file bytes
    // Three MiB plus 7 bytes of noise, so the stream spans more than one read piece.
    const QByteArray plain = Noise(3 * 1024 * 1024 + 7, 3);
    const QByteArray packed = Deflated(plain, 6);
    // Whatever zlib makes of the bytes, the loader makes of them: its fast whole-buffer inflate gives way to
    // zlib wherever the stream is not whole and right.
    QTest::newRow("whole") << packed;
    // Level 0 gives stored blocks, with no compression at all.
    QTest::newRow("stored blocks") << Deflated(plain.left(200000), 0);
    QTest::newRow("nothing inside") << Deflated(QByteArray(), 9);
    // Eight MiB of zeros at level 9 shrink about a thousandfold, deflate's top ratio, so the
    // output buffer has to grow far past the input size.
    QTest::newRow("a thousandfold") << Deflated(QByteArray(8 << 20, '\0'), 9);
    QByteArray badCheck = packed;
    // A zlib stream ends with a four-byte Adler-32 value. Flipping one bit of its next-to-last
    // byte leaves the data right but the check wrong.
    badCheck[badCheck.size() - 2] = char(badCheck[badCheck.size() - 2] ^ 0x10);
    QTest::newRow("wrong check value") << badCheck;
    // The stream is cut two bytes into its four-byte check value.
    QTest::newRow("cut inside the check value") << packed.left(packed.size() - 2);
    QTest::newRow("cut in the middle") << packed.left(packed.size() / 2);
    QByteArray flipped = packed;
    // A bit flip a third of the way in damages the deflate data itself.
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x41);
    QTest::newRow("damaged in the middle") << flipped;
    // Trailing noise after a complete stream. The expected result is whatever zlib's own inflate
    // makes of these bytes.
    QTest::newRow("bytes after the end") << packed + Noise(5000, 9);
    // Two complete streams placed back to back.
    QTest::newRow("two streams") << Deflated(plain.left(1000), 6) + Deflated(plain.mid(1000, 1000), 6);
    QByteArray dictionary = packed;
    dictionary[0] = char(0x78);
    // 0x78BB is 30907, which is 31 × 997, so the header check passes and only the FDICT bit tells
    // zlib to stop.
    dictionary[1] = char(0xBB); // FDICT set, header check still right
    QTest::newRow("preset dictionary") << dictionary;
    QByteArray window = packed;
    window[0] = char(0x88); // a 64 KiB window, with a header check to match
    // 0x88 asks for a window of 2^(8+8) bytes. 0x8800 is 34816, and 34816 mod 31 is 3, so the
    // second byte is 28 and 34844 = 31 × 1124 passes the header check.
    window[1] = char(31 - (0x88 * 256) % 31);
    QTest::newRow("window too large") << window;
    QTest::newRow("header only") << packed.left(2);
    QTest::newRow("one byte") << packed.left(1);
}

void TestStock::dataFileInflatesAsZlibDoes()
{
    QFETCH(QByteArray, stream);
    TFixture fx;
    const QString key = QStringLiteral("k\u4e2d7");
    TMemoryStream source(stream), expected;
    // The expected bytes are what Pub.Decompress makes of the unscrambled stream, whether that is
    // whole, partial or empty.
    Pub.Decompress(source, expected);
    TMemoryStream scrambled(stream);
    // The file on disk is that same stream scrambled with the key. InflateDataFile has to undo the
    // scramble before inflating.
    Pub.Scramble(scrambled, key);
    QVERIFY(WriteBytes(QStringLiteral("file.dat"), scrambled.Data));
    TMemoryStream image;
    InflateDataFile(QStringLiteral("file.dat"), key, image);
    // Sizes are compared first, so a failure shows the difference in length before the byte
    // compare.
    QCOMPARE(image.Size(), expected.Size());
    QVERIFY(image.Data == expected.Data);
}

void TestStock::scrambleFromAnyGroup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("size");
    // The sizes 100, 101, 1003, 998 and 5000 give different remainders against the group and key
    // lengths. This lets the last, short group be checked for each key.
    QTest::newRow("no key") << QString() << 100;
    QTest::newRow("one unit") << QStringLiteral("k") << 101;
    QTest::newRow("odd length, above 255") << QStringLiteral("k\u4e2d7Lm") << 1003;
    QTest::newRow("even length") << QStringLiteral("Morvane!") << 998;
    QTest::newRow("long key") << QStringLiteral("0123456789abcdef\u4e2d\u6587xyz0123456789") << 5000;
}

void TestStock::scrambleFromAnyGroup()
{
    QFETCH(QString, key);
    QFETCH(int, size);
    const QByteArray plain = Noise(size, 17);
    TMemoryStream whole(plain);
    // The whole buffer is scrambled once. Its bytes are the reference for every piece below.
    Pub.Scramble(whole, key);
    // Any piece that starts a group comes out as that piece of the whole file scrambled at once.
    for (int from = 0; from < size; from += 4)
        for (int length : {0, 1, 3, 8, 9, 64, 333}) {
            // mid clips at the end of the buffer, so near the end a piece can be shorter than
            // asked or empty. ScrambleBytes must handle those too.
            QByteArray piece = plain.mid(from, length);
            // The piece's offset in the file is passed along, so the scramble lines up with where
            // the piece sits in the whole.
            ScrambleBytes(piece.data(), piece.size(), from, key);
            QCOMPARE(piece, whole.Data.mid(from, length));
        }
}

void TestStock::failedFileIsNotReadAgainUntilItChanges()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    fx.WriteTables();
    const QString path = NativePath(Json.S(QStringLiteral("data.code")));
    QByteArray good;
    QVERIFY(ReadWholeFile(path, good));
    QByteArray bad = good;
    bad[0] = char(bad[0] ^ 0x01); // no zlib header: nothing inflates
    // The bytes are written into the same file in place. The same SetModified arguments are used
    // before the failed load and again after the good bytes go back in.
    QVERIFY(Overwrite(path, bad));
    QVERIFY(SetModified(path, 600, 111));
    Stock.LoadAll(fx.Key(), Json);
    QCOMPARE(Stock.MissingMessage(), QStringLiteral("缺少代码数据文件！"));

    // The same file, same size, same time: the good bytes written in place are not looked at.
    QVERIFY(Overwrite(path, good));
    QVERIFY(SetModified(path, 600, 111));
    Stock.LoadAll(fx.Key(), Json);
    // The file now holds good bytes, yet the count stays 0. With the same file, size and time as
    // the failed read, the loader does not open it again.
    QCOMPARE(Stock.CodeCount(), 0);
    // Another key is another try.
    Stock.LoadAll(QStringLiteral("another key"), Json);
    // The other key reads the same good bytes but cannot inflate them, so the count is 0 here for
    // that reason.
    QCOMPARE(Stock.CodeCount(), 0);
    // Once the file's time moves, it is read again.
    QVERIFY(SetModified(path, 600, 222));
    Stock.LoadAll(fx.Key(), Json);
    QCOMPARE(Stock.CodeCount(), 1);
    QCOMPARE(Stock.MissingMessage(), QString());
}

void TestStock::textFields()
{
    TFixture fx;
    // The code has a leading blank, and CodeText must give it back trimmed as "6000".
    fx.AddStock(QStringLiteral(" 6000"), QStringLiteral("浦发银行")); // name fills all 8 bytes: no NUL
    fx.AddSeat(QStringLiteral("中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部")); // 64 bytes
    fx.AddSeat(QStringLiteral("  甲营业部\t "));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    fx.Load();
    QCOMPARE(Stock.NameText(0), QStringLiteral("浦发银行"));
    QCOMPARE(Stock.CodeText(0), QStringLiteral("6000"));
    QCOMPARE(Stock.YybName(0), QStringLiteral("中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部"));
    // YybName gives the field with its blanks and tab kept. StripText is what removes them.
    QCOMPARE(Stock.YybName(1), QStringLiteral("  甲营业部\t "));
    QCOMPARE(StripText(Stock.YybName(1)), QStringLiteral("甲营业部"));
    // Index 5 is past the one stock, so the answer is an empty string.
    QCOMPARE(Stock.NameText(5), QString());
    // A negative index gives a zeroed record.
    QCOMPARE(Stock.GetCode(-1).Code[0], '\0');
    // The last name byte matches the fixture's, so the full eight bytes are copied even with no
    // NUL after them.
    QCOMPARE(Stock.GetCode(0).Name[7], fx.Codes[0].Name[7]);
}

void TestStock::codeAndSeatLookups()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    // A second stock with the same code, to show which one the lookup returns.
    fx.AddStock(QStringLiteral("000001"), QStringLiteral("重复"));
    fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddSeat(QStringLiteral("甲营业部 "));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    fx.Load();
    QCOMPARE(Stock.CodeIndex(QStringLiteral("000001")), 1); // the first match
    // A trailing blank, a five-character prefix and an empty string all fail. CodeIndex matches
    // the whole code exactly.
    QCOMPARE(Stock.CodeIndex(QStringLiteral("000001 ")), -1);
    QCOMPARE(Stock.CodeIndex(QStringLiteral("60000")), -1);
    QCOMPARE(Stock.CodeIndex(QString()), -1);
    QCOMPARE(Stock.YybIndex(QStringLiteral("机构专用")), 0);
    QCOMPARE(Stock.YybIndex(QStringLiteral("甲营业部")), -1); // fields are compared unstripped
    QCOMPARE(Stock.YybIndex(QStringLiteral("甲营业部 ")), 1);
}

void TestStock::finance()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddSeat(QStringLiteral("机构专用"));
    fx.AddRecord(0, 0, 1.0, 0.0, Ymd(2024, 1, 5));
    // An SZ record for a code that MarketOf puts in sh is skipped. The lower-case "sh" record that
    // follows is the one found.
    fx.Finance.push_back(MakeFinance(QStringLiteral("SZ"), QStringLiteral("600000"), 1.0f)); // wrong market
    fx.Finance.push_back(MakeFinance(QStringLiteral("sh"), QStringLiteral("600000"), 2.5f)); // either case
    fx.Finance.push_back(MakeFinance(QStringLiteral("SZ"), QStringLiteral("000001"), 3.0f));
    fx.Load();
    QCOMPARE(Stock.FinanceCount(), 3);
    QCOMPARE(Stock.GetFinance(QStringLiteral("600000")).ShareBase, 2.5f);
    QCOMPARE(Stock.GetFinance(QStringLiteral("000001")).ShareBase, 3.0f);
    // A code with no finance record gives a zeroed record, with ShareBase 0 and an empty Code.
    const TFinanceRecord none = Stock.GetFinance(QStringLiteral("300001"));
    QCOMPARE(none.ShareBase, 0.0f);
    QCOMPARE(none.Code[0], '\0');
}

void TestStock::marketOf_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("market");
    QTest::newRow("600000") << "600000" << "sh";
    // Blanks around the code are trimmed before the market is chosen.
    QTest::newRow("blanks around") << " 600000 " << "sh";
    QTest::newRow("900901") << "900901" << "sh";
    QTest::newRow("1A0001") << "1A0001" << "sh";
    QTest::newRow("1B0001") << "1B0001" << "sh";
    QTest::newRow("000001") << "000001" << "sz";
    QTest::newRow("200001") << "200001" << "sz";
    QTest::newRow("300001") << "300001" << "sz";
    QTest::newRow("2A01") << "2A01" << "sz";
    QTest::newRow("2C01") << "2C01" << "sz";
    // The letter forms only match in upper case.
    QTest::newRow("lower-case 1a0001") << "1a0001" << "";
    QTest::newRow("starts with 5") << "510050" << "";
    // 688001 gets no market even though it starts with 6, so the choice goes by more than the
    // first digit.
    QTest::newRow("688001") << "688001" << "";
    QTest::newRow("five characters") << "60000" << "";
    // The "2A" form matches only at four characters. With six characters it gets no market.
    QTest::newRow("2A01 with six chars") << "2A0100" << "";
    QTest::newRow("empty") << "" << "";
}

void TestStock::marketOf()
{
    QFETCH(QString, code);
    QFETCH(QString, market);
    QCOMPARE(TStock::MarketOf(code), market);
}

void TestStock::dayBar_data()
{
    // Small keys count bars back from the newest, and keys in yyyymmdd form are dates. Offset then
    // moves forward from the bar that was found.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("close"); // bars close at 1000 × (index + 1)
    QTest::newRow("newest") << 0 << 0 << 8000;
    QTest::newRow("one before newest") << 1 << 0 << 7000;
    // Fifty bars back is past the first of the eight, so the answer is clamped to bar 0, which
    // closes at 1000.
    QTest::newRow("back past the first") << 50 << 0 << 1000;
    QTest::newRow("exact date") << Ymd(2024, 1, 3) << 0 << 3000;
    // The 6th of January is a Saturday. The latest bar on or before it is the 5th, bar 4, which
    // closes at 5000.
    QTest::newRow("weekend: latest earlier bar") << Ymd(2024, 1, 6) << 0 << 5000;
    QTest::newRow("before the first bar") << Ymd(2023, 12, 1) << 0 << 1000;
    // A date before all bars starts at bar 0. Offset 5 then reaches bar 5, the 8th of January,
    // which closes at 6000.
    QTest::newRow("before the first bar, offset 5") << Ymd(2023, 12, 1) << 5 << 6000;
    // The 2nd of January is bar 1. Five more gives bar 6, the 9th, which closes at 7000.
    QTest::newRow("five bars later") << Ymd(2024, 1, 2) << 5 << 7000;
    // The 9th is bar 6. Adding 5 gives 11, which is clamped to the last bar, 7, closing at 8000.
    QTest::newRow("fewer than five follow") << Ymd(2024, 1, 9) << 5 << 8000;
    QTest::newRow("after the last bar, offset 5") << Ymd(2025, 1, 1) << 5 << 8000;
    // The 1st of January is bar 0. An offset of -3 is clamped back to bar 0.
    QTest::newRow("negative offset clamps") << Ymd(2024, 1, 1) << -3 << 1000;
}

void TestStock::dayBar()
{
    QFETCH(int, key);
    QFETCH(int, offset);
    QFETCH(int, close);
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    // 2024-01-01 is a Monday: eight bars on 1..5 and 8..10 January.
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 1, 1), {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}));
    fx.Load();
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), key, offset).Close, close);
    // The code padded with blanks must reach the same file.
    QCOMPARE(Stock.DayBar(QStringLiteral(" 600000 "), key, offset).Close, close);
    TDayBar bar;
    // The bar is filled with 0xAB bytes first, so the check can only pass if DayBarOfIndex writes
    // Close.
    std::memset(&bar, 0xAB, sizeof bar);
    // Index 0 is the first stock, 600000.
    Stock.DayBarOfIndex(0, key, offset, bar);
    QCOMPARE(bar.Close, close);
}

void TestStock::dayBarEdgeFiles()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    fx.AddStock(QStringLiteral("688001"), QStringLiteral("华兴源创"));
    // A file with a single bar. Asking one back, and asking for the previous bar, both clamp to
    // that bar.
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 1, 2), {4200}));
    // A partial last bar is ignored.
    const QByteArray two = RecordBytes(BarsFrom(QDate(2024, 1, 2), {1000, 2000}));
    // The two whole bars are followed by 39 bytes. That is one short of the 160 / 4 = 40 bytes a
    // record takes where newestBarsAreKeptByThemselves writes four bars.
    WriteBytes(NativePath(Json.S(QStringLiteral("data.sz.day")) + QStringLiteral("000001.day")), two + QByteArray(39, '\x7f'));
    // A code of neither market has its file in the working directory itself.
    WriteBytes(QStringLiteral("688001.day"), RecordBytes(BarsFrom(QDate(2024, 1, 2), {777})));
    fx.Load();
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), 0, 0).Close, 4200);
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), 1, 0).Close, 4200);
    TDayBar n, p;
    Stock.NewestBars(QStringLiteral("600000"), n, p);
    QCOMPARE(n.Close, 4200);
    QCOMPARE(p.Close, 4200);
    QCOMPARE(Stock.DayBar(QStringLiteral("000001"), 0, 0).Close, 2000);
    Stock.NewestBars(QStringLiteral("000001"), n, p);
    QCOMPARE(n.Close, 2000);
    QCOMPARE(p.Close, 1000);
    QCOMPARE(Stock.DayBar(QStringLiteral("688001"), 0, 0).Close, 777);
    // A code with no stock record and no file gives an all-zero bar.
    const TDayBar none = Stock.DayBar(QStringLiteral("600999"), 0, 0);
    QCOMPARE(none.Date, 0);
    QCOMPARE(none.Close, 0);
    QCOMPARE(none.Volume, 0);
    // An out-of-range index leaves the caller's bar alone.
    TDayBar keep = MakeBar(1, 2, 3, 4, 5);
    // Only three stocks exist, so index 9 is out of range.
    Stock.DayBarOfIndex(9, 0, 0, keep);
    QCOMPARE(keep.Close, 3);
    // An empty file holds no bar.
    WriteBytes(NativePath(Json.S(QStringLiteral("data.sh.day")) + QStringLiteral("600000.day")), QByteArray());
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), 0, 0).Date, 0);
}

void TestStock::dayBarReadsTheFileAnew()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 1, 2), {1000}));
    fx.Load();
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), 0, 0).Close, 1000);
    // The bar file gains a bar after Load. The next lookup returns it without another Load, so
    // bars come from the file at lookup time.
    fx.WriteBars(QStringLiteral("600000"), BarsFrom(QDate(2024, 1, 2), {1000, 1234}));
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), 0, 0).Close, 1234);
}

void TestStock::barCacheFollowsTheFile_data()
{
    QTest::addColumn<int>("change");
    // The ways a bar file changes on disk; each shows in the next lookup.
    QTest::newRow("replaced by another file") << 0;
    QTest::newRow("written again in place, same size") << 1;
    QTest::newRow("only its time moved by a nanosecond") << 2;
    QTest::newRow("removed") << 3;
}

void TestStock::barCacheFollowsTheFile()
{
    QFETCH(int, change);
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.Load();
    const QString path = Stock.BarFileName(QStringLiteral("600000"));
    const std::vector<TDayBar> before = BarsFrom(QDate(2024, 1, 2), {1000, 1100, 1200, 1300});
    fx.WriteBars(QStringLiteral("600000"), before);
    QVERIFY(SetModified(path, 3600, 5)); // not written just now: the cache may keep it
    TBarCache &cache = TBarCache::Instance();
    // This is the third bar's date, the one whose close each change rewrites to 4444.
    const qint32 day = before[2].Date;
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), day, 0).Close, 1200);
    QCOMPARE(cache.Entries(), 1);
    const qint64 hits = cache.Hits();
    // Offset 1 from the same date gives the fourth bar. Hits grows by one, so the file was not
    // read again.
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), day, 1).Close, 1300);
    QCOMPARE(cache.Hits(), hits + 1); // unchanged: served from the cache

    std::vector<TDayBar> after = before;
    after[2].Close = 4444;
    const QByteArray bytes = RecordBytes(after);
    switch (change) {
    case 0:
        // The new file gets the same SetModified arguments as the old one, so after the rename the
        // old path has the same size and time but is a different file.
        QVERIFY(WriteBytes(path + QStringLiteral(".new"), bytes));
        QVERIFY(SetModified(path + QStringLiteral(".new"), 3600, 5));
        QVERIFY(std::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                            QFile::encodeName(path).constData()) == 0);
        break;
    case 1:
        // Same file and same size. Only the first time argument differs from before.
        QVERIFY(Overwrite(path, bytes));
        QVERIFY(SetModified(path, 1800, 5));
        break;
    case 2:
        QVERIFY(Overwrite(path, bytes));
        QVERIFY(SetModified(path, 3600, 6));
        break;
    case 3:
        QVERIFY(QFile::remove(path));
        break;
    }
    // After any change the cached bars must not be used. A removed file gives 0.
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), day, 0).Close, change == 3 ? 0 : 4444);
    TDayBar newest, previous;
    Stock.NewestBars(QStringLiteral("600000"), newest, previous);
    // Only the third bar changed, so the newest bar still closes at 1300. It reads 0 once the file
    // is gone.
    QCOMPARE(newest.Close, change == 3 ? 0 : 1300);
}

void TestStock::barCacheDropsTheLeastRecentlyUsed()
{
    TFixture fx;
    const QStringList codes = {"600000", "600001", "600002"};
    for (const QString &c : codes) {
        fx.AddStock(c, QStringLiteral("某股"));
        // Each file holds 1000 bars, all closing at 1000, so every file takes the same number of
        // cache bytes.
        fx.WriteBars(c, BarsFrom(QDate(2024, 1, 2), std::vector<qint32>(1000, 1000)));
    }
    fx.Load();
    for (const QString &c : codes)
        QVERIFY(SetModified(Stock.BarFileName(c), 3600, 0));
    TBarCache &cache = TBarCache::Instance();
    // 20240102 is the first bar's date, so each lookup needs a whole file.
    auto look = [](const QString &c) { return Stock.DayBar(c, 20240102, 0).Close; };
    look(codes[0]);
    const qint64 one = cache.Bytes();
    QVERIFY(one > 8000); // 8 bytes a bar at least
    // The limit is set after one file is cached and is exactly two files' worth.
    cache.SetLimit(2 * one); // room for two files
    look(codes[1]);
    look(codes[0]); // the first is now the most recently used
    // Three files no longer fit. Code 1 is the least recently used at this point, since code 0 was
    // just looked up again, so code 1 is the one dropped.
    look(codes[2]);
    QCOMPARE(cache.Entries(), 2);
    QVERIFY(cache.Bytes() <= cache.Limit());
    const qint64 hits = cache.Hits();
    look(codes[0]);
    look(codes[2]);
    QCOMPARE(cache.Hits(), hits + 2); // kept
    look(codes[1]);
    // Code 1 had to be read from disk, so Hits does not move.
    QCOMPARE(cache.Hits(), hits + 2); // dropped, read again
    cache.SetLimit(0);
    QCOMPARE(cache.Entries(), 0);
    QCOMPARE(look(codes[1]), 1000); // with nothing kept, lookups read the file
    // The cache is one shared instance, so its limit is set back to 256 MiB for the cases that run
    // after this one.
    cache.SetLimit(qint64(256) << 20);
}

void TestStock::newestBarsAreKeptByThemselves()
{
    TFixture fx;
    fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    fx.Load();
    const QString path = Stock.BarFileName(QStringLiteral("600000"));
    const std::vector<TDayBar> bars = BarsFrom(QDate(2024, 1, 2), {1000, 1100, 1200, 1300});
    fx.WriteBars(QStringLiteral("600000"), bars);
    QVERIFY(SetModified(path, 3600, 0));
    TBarCache &cache = TBarCache::Instance();
    TDayBar newest, previous;
    // A NewestBars call on its own caches only the last two bars, as one entry.
    Stock.NewestBars(QStringLiteral("600000"), newest, previous);
    QCOMPARE(newest.Close, 1300);
    QCOMPARE(previous.Close, 1200);
    QCOMPARE(cache.Entries(), 1); // the two bars alone
    const qint64 hits = cache.Hits(), reads = cache.Reads();
    Stock.NewestBars(QStringLiteral("600000"), newest, previous);
    QCOMPARE(cache.Hits(), hits + 1);
    // A lookup by date needs the whole file: read once, then kept in place of the two bars.
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), bars[1].Date, 0).Close, 1100);
    QCOMPARE(cache.Reads(), reads + 1);
    QCOMPARE(cache.Entries(), 1);
    // A second date is served from the whole-file entry with no further read.
    QCOMPARE(Stock.DayBar(QStringLiteral("600000"), bars[2].Date, 0).Close, 1200);
    QCOMPARE(cache.Reads(), reads + 1);
    // Rewritten in place with another last bar: the new one is seen.
    std::vector<TDayBar> after = bars;
    after[3].Close = 1999;
    QFile f(path);
    // Opening WriteOnly truncates the file. The write must put down all four records, 160 bytes.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(RecordBytes(after)) == 160);
    f.close();
    // The time arguments differ from the 3600 used before, so the new last bar is seen.
    QVERIFY(SetModified(path, 1800, 0));
    Stock.NewestBars(QStringLiteral("600000"), newest, previous);
    QCOMPARE(newest.Close, 1999);
}

// Bar file names and decoded texts are made once for the tables as they are: a table replaced by another
// of the same size, or other folders, give new ones.
// A search that starts where the answer for an earlier date was finds what a search from the first bar
// finds, over runs of equal dates, gaps, and keys before, between and after the bars.
void TestStock::searchOnFromAnEarlierAnswer()
{
    // A fixed seed, so a failing round shows up again on the next run.
    QRandomGenerator rng(3);
    for (int round = 0; round < 300; ++round) {
        TBarColumns c;
        qint32 d = 20200101;
        // Up to 59 bars, and rounds with none at all.
        const int n = int(rng.bounded(60));
        for (int i = 0; i < n; ++i) {
            // The product of 0..2 and 0..3 is often 0, which gives runs of equal dates, and
            // otherwise gaps of up to 6.
            d += int(rng.bounded(3)) * int(rng.bounded(4)); // steps of 0 too: equal reaches
            c.Reach.push_back(d);
            // Close grows with Reach so the two columns stay the same length.
            c.Close.push_back(0);
        }
        // The first key is below every date. Keys then only grow, by 0 to 5 a step, and can end
        // past the last bar.
        qint32 key = 20200100;
        qint64 from = 0;
        for (int step = 0; step < 40; ++step) {
            key += int(rng.bounded(6));
            const qint64 found = c.FirstAfter(key, from);
            QCOMPARE(found, c.FirstAfter(key));
            // Each answer is fed back as the start of the next search. This is only tested with
            // keys that never decrease.
            from = found;
        }
    }
}

void TestStock::madeFromTheTablesAsTheyAre()
{
    TFixture fx;
    // The folder is given with backslashes, and BarPaths must give it with forward slashes.
    Stock.ShDay = QStringLiteral(".\\sh\\");
    // Replacing the code table, and then the seat table, must give lists built from the new
    // records, not the old ones.
    Stock.Code = TMemoryStream(RecordBytes(std::vector<TCodeRecord>{MakeCode(QStringLiteral("600000"), QStringLiteral("甲"))}));
    Stock.Yyb = TMemoryStream(RecordBytes(std::vector<TYybRecord>{MakeYyb(QStringLiteral(" 甲营业部 "))}));
    QCOMPARE(Stock.BarPaths().at(0), QByteArray("./sh/600000.day"));
    QCOMPARE(Stock.CodeTexts().at(0), QStringLiteral("600000"));
    QCOMPARE(Stock.NameTexts().at(0), QStringLiteral("甲"));
    QCOMPARE(Stock.YybNames().at(0), QStringLiteral(" 甲营业部 ")); // as read, not stripped
    Stock.Code = TMemoryStream(RecordBytes(std::vector<TCodeRecord>{MakeCode(QStringLiteral("600001"), QStringLiteral("乙"))}));
    Stock.Yyb = TMemoryStream(RecordBytes(std::vector<TYybRecord>{MakeYyb(QStringLiteral("乙营业部"))}));
    QCOMPARE(Stock.BarPaths().at(0), QByteArray("./sh/600001.day"));
    QCOMPARE(Stock.CodeTexts().at(0), QStringLiteral("600001"));
    QCOMPARE(Stock.NameTexts().at(0), QStringLiteral("乙"));
    QCOMPARE(Stock.YybNames().at(0), QStringLiteral("乙营业部"));
    Stock.ShDay = QStringLiteral(".\\上海\\");
    // A non-ASCII folder shows up in the path as UTF-8 bytes.
    QCOMPARE(Stock.BarPaths().at(0), QStringLiteral("./上海/600001.day").toUtf8());
    Stock.Code.Clear();
    // With the code table emptied, both lists built from it are empty.
    QVERIFY(Stock.BarPaths().empty());
    QVERIFY(Stock.CodeTexts().empty());
}

void TestStock::dates()
{
    // Zero and a seven-digit number both format as "-".
    QCOMPARE(FormatYmd(0), QStringLiteral("-"));
    QCOMPARE(FormatYmd(20240105), QStringLiteral("2024-01-05"));
    QCOMPARE(FormatYmd(2024015), QStringLiteral("-"));
    // The number is formatted by its digits whether or not the date exists, as 99999999 on the
    // next line also shows.
    QCOMPARE(FormatYmd(-1234567), QStringLiteral("-123-45-67")); // eight characters, the sign one of them
    QCOMPARE(FormatYmd(99999999), QStringLiteral("9999-99-99"));
    // Written this way because 2147483648 does not fit in an int. The most negative int formats as
    // "-".
    QCOMPARE(FormatYmd(-2147483647 - 1), QStringLiteral("-"));
    QCOMPARE(DateToInt(QDate(2024, 1, 5)), 20240105);
    // Zero and a date that does not exist, such as 29 February 2023, both give today's date.
    QCOMPARE(IntToDate(0), QDate::currentDate());
    QCOMPARE(IntToDate(20240229), QDate(2024, 2, 29));
    QCOMPARE(IntToDate(20230229), QDate::currentDate()); // no such day
    bool ok = false;
    // DayDiff is the QDate minus the yyyymmdd date: from the 5th to the 15th of January is 10
    // days, and from the 16th back to the 15th is -1.
    QCOMPARE(DayDiff(20240105, QDate(2024, 1, 15), &ok), 10.0);
    QVERIFY(ok);
    QCOMPARE(DayDiff(20240116, QDate(2024, 1, 15), &ok), -1.0);
    // Month 13 sets ok to false.
    DayDiff(20241301, QDate(2024, 1, 15), &ok);
    QVERIFY(!ok);
    // The format uses '-' but the text uses '/'. The date still parses because the separator
    // argument is what splits it.
    QCOMPARE(ParseDate(QStringLiteral("2024/03/09"), QStringLiteral("yyyy-mm-dd"), u'/', QStringLiteral("hh:nn:ss"), u':'),
             QDate(2024, 3, 9));
}

void TestStock::validDatesAsTheCalendarHasThem()
{
    // Every month and day number, valid or not, in years of each leap rule.
    for (int y : {1000, 1600, 1700, 1900, 1999, 2000, 2023, 2024, 2100, 2400, 9999})
        for (int md = 0; md < 10000; ++md) {
            // md runs over every month and day number from 0000 to 9999, including month 0, day 0
            // and values like 1399.
            const qint32 ymd = y * 10000 + md;
            if (TDayWindow::IsValidYmd(ymd) != QDate::isValid(y, md / 100, md % 100))
                QFAIL(qPrintable(QStringLiteral("%1").arg(ymd)));
        }
    // Zero, negatives, seven- and nine-digit numbers, and the largest int are all rejected.
    for (qint32 other : {0, -1, 9999999, 100000000, -20240101, 2147483647})
        QVERIFY(!TDayWindow::IsValidYmd(other));
}

void TestStock::dayWindow_data()
{
    QTest::addColumn<int>("minBack");
    QTest::addColumn<int>("maxBack");
    QTest::addColumn<int>("date");
    QTest::addColumn<bool>("inside");
    // End date 2024-03-01: the window crosses the end of a leap February.
    QTest::newRow("end date, 0..7") << 0 << 7 << Ymd(2024, 3, 1) << true;
    // 2024 has a 29 February, so seven days before 1 March is 23 February.
    QTest::newRow("7 back over 29 Feb") << 0 << 7 << Ymd(2024, 2, 23) << true;
    QTest::newRow("8 back") << 0 << 7 << Ymd(2024, 2, 22) << false;
    // The day after the end date is -1 days back, outside any window that starts at 0.
    QTest::newRow("day after") << 0 << 7 << Ymd(2024, 3, 2) << false;
    QTest::newRow("strict 1..6 excludes the end") << 1 << 6 << Ymd(2024, 3, 1) << false;
    QTest::newRow("strict 1..6 excludes N") << 1 << 6 << Ymd(2024, 2, 23) << false;
    // 29 February is one day back.
    QTest::newRow("strict 1..6 includes 1") << 1 << 6 << Ymd(2024, 2, 29) << true;
    // A minimum above the maximum gives a window that contains nothing.
    QTest::newRow("empty window") << 1 << 0 << Ymd(2024, 3, 1) << false;
    // 20240230 lies between valid dates in number, yet it is rejected because no such day exists.
    QTest::newRow("invalid date inside the range") << 0 << 40 << Ymd(2024, 2, 30) << false;
    // 99999 days is about 273 years, which reaches back past 1800.
    QTest::newRow("long window") << 0 << 99999 << Ymd(1800, 1, 1) << true;
}

void TestStock::dayWindow()
{
    QFETCH(int, minBack);
    QFETCH(int, maxBack);
    QFETCH(int, date);
    QFETCH(bool, inside);
    QCOMPARE(TDayWindow(QDate(2024, 3, 1), minBack, maxBack).Contains(date), inside);
}

void TestStock::indexOfComma_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // The answer is the zero-based item index, and -1 when no item matches.
    QTest::newRow("found") << "序号,日期,代码" << "代码" << 2;
    QTest::newRow("missing") << "序号,日期,代码" << "名称" << -1;
    QTest::newRow("ignores case") << "a,Code,b" << "CODE" << 1;
    // A blank splits items as a comma does, so "a b,c" holds a, b and c, and c is item 2.
    QTest::newRow("blanks separate") << "a b,c" << "c" << 2;
    // Double quotes keep the comma inside an item.
    QTest::newRow("quoted item keeps comma") << "x,\"a, b\",c" << "a, b" << 1;
    QTest::newRow("empty item") << "a,,c" << "c" << 2;
    // Text after a NUL is not searched, so "c" is not found.
    QTest::newRow("a NUL ends the text") << QStringLiteral("a,b").append(QChar(u'\0')).append(QStringLiteral(",c")) << "c" << -1;
}

void TestStock::indexOfComma()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(IndexOfComma(list, text), index);
}

// QTEST_GUILESS_MAIN runs these cases under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
