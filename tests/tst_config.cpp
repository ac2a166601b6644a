// The configuration tree: its reading and writing rules, the built-in values, and the settings file.
#include "app/Config.h"
#include "app/Json.h"
#include "app/MV_Pub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Makes a fresh temporary folder the working directory while it lives, as the program resolves its paths there.
class TWorkDir
{
public:
    // Members are built in declaration order, so the temporary folder exists before the old
    // directory is recorded, and the body switches into it only after both are ready.
    TWorkDir() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    // Runs before the members are destroyed, so the old directory is current again when the
    // temporary folder and its contents are removed.
    ~TWorkDir() { QDir::setCurrent(m_old); }
    // Gives an absolute path inside the temporary folder, so the test can reach a file whatever
    // the working directory is at that moment.
    QString File(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// Builds a zlib stream (two-byte header, deflate data, four-byte Adler-32 check) the way a
// settings file is stored. compressBound sizes the buffer for the worst case, compress2 sets size
// to the bytes it really used, and the array is cut to that length.
QByteArray Zlib(const QByteArray &plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
              uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

// Decompresses with the program's own routine through memory streams. It returns a marker text on
// failure so that a failed decompression cannot match an expected value, not even an empty one.
QByteArray Unzlib(const QByteArray &packed)
{
    TMemoryStream src(packed), dst;
    return Pub.Decompress(src, dst) ? dst.Data : QByteArray("<not zlib>");
}

// True only when the file opened and every byte was written; an existing file is truncated first.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns a marker text when the file cannot be opened, so a missing file never compares equal to
// expected content, not even an empty one.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Prefixes the FF FE byte order mark and writes each UTF-16 code unit low byte first; for example,
// '[' (0x5B) becomes 5B 00 and U+4E2D becomes 2D 4E.
QByteArray Utf16Le(const QString &s)
{
    QByteArray out("\xFF\xFE");
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

JsonValue Parse(const char *text)
{
    return JsonValue::parse(text);
}

// Compact UTF-8 text of a tree, order included, for comparisons.
QString Dump(const JsonValue &v)
{
    return QString::fromStdString(v.dump());
}

// Lists every entry including hidden ones but not . and ..; the save tests use it to show that no
// stray files or folders were left next to the target.
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows that QTest feeds, one at a
// time, to the slot of the same name without that suffix.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void readingByPath_data();
    void readingByPath();
    void writing_data();
    void writing();
    void setDefault_data();
    void setDefault();

    void defaultTree();
    void defaultTreeIsRebuiltAndLeavesRunAlone();

    void savedTextIsCompactAscii();
    void otherSaveModesRoundTrip();
    void loading_data();
    void loading();
    void deeplyNestedFileIsRefused();
    void missingOrUnreadableFileGivesEmptyObject();
    void runSubtree_data();
    void runSubtree();
    void settingsObjectsLandUnderRun();

    void saveToUncreatableFolderFails();
    void saveOfScalarFails();
    void saveOverFolderFails();
    void failedWriteKeepsThePreviousFile();
    void changesSavedSoonTogether();
};

// Each row stores one JSON value under "v" and gives what the S, I, B and F accessors must return
// for it. B is false only for an absent value, null, an empty text, zero and false. Objects and
// arrays count as true but have no text and no number.
void TestConfig::reading_data()
{
    QTest::addColumn<QByteArray>("stored"); // JSON text stored at "v"; empty: nothing stored
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<double>("floating");
    // An absent key and a stored null read alike in every accessor.
    QTest::newRow("nothing stored") << QByteArray() << QString() << qint64(0) << false << 0.0;
    QTest::newRow("null") << QByteArray("null") << QString() << qint64(0) << false << 0.0;
    QTest::newRow("text abc") << QByteArray(R"("abc")") << QStringLiteral("abc") << qint64(0) << true << 0.0;
    QTest::newRow("text 700") << QByteArray(R"("700")") << QStringLiteral("700") << qint64(700) << true << 700.0;
    QTest::newRow("text -12") << QByteArray(R"("-12")") << QStringLiteral("-12") << qint64(-12) << true << -12.0;
    // A text holding a fraction gives 0 from I, with no rounding, unlike the number 2.5, which
    // rounds to 2; F still parses it to 2.5.
    QTest::newRow("text 2.5 is no integer") << QByteArray(R"("2.5")") << QStringLiteral("2.5") << qint64(0) << true
                                            << 2.5;
    QTest::newRow("text too large") << QByteArray(R"("99999999999999999999")") << QStringLiteral("99999999999999999999")
                                    << qint64(0) << true << 1e20;
    // Only the empty text is false; any other text, even "abc", is true.
    QTest::newRow("empty text") << QByteArray(R"("")") << QString() << qint64(0) << false << 0.0;
    QTest::newRow("Chinese text") << QByteArray(R"("\u9f99\u864e\u699c")") << QStringLiteral("龙虎榜") << qint64(0)
                                  << true << 0.0;
    QTest::newRow("integer") << QByteArray("42") << QStringLiteral("42") << qint64(42) << true << 42.0;
    QTest::newRow("integer zero") << QByteArray("0") << QStringLiteral("0") << qint64(0) << false << 0.0;
    QTest::newRow("negative integer") << QByteArray("-7") << QStringLiteral("-7") << qint64(-7) << true << -7.0;
    QTest::newRow("largest integer") << QByteArray("9223372036854775807") << QStringLiteral("9223372036854775807")
                                     << qint64(9223372036854775807LL) << true << 9223372036854775807.0;
    QTest::newRow("integer above 2^63") << QByteArray("18446744073709551615")
                                        << QStringLiteral("18446744073709551615") << qint64(0) << true
                                        << 18446744073709551615.0;
    // Numbers with a fraction round half to even: 2.5 to 2, 3.5 to 4, -2.5 to -2 and -3.5 to -4,
    // while 2.6 goes to the nearest integer, 3.
    QTest::newRow("2.5 rounds to 2") << QByteArray("2.5") << QStringLiteral("2.5") << qint64(2) << true << 2.5;
    QTest::newRow("3.5 rounds to 4") << QByteArray("3.5") << QStringLiteral("3.5") << qint64(4) << true << 3.5;
    QTest::newRow("-2.5 rounds to -2") << QByteArray("-2.5") << QStringLiteral("-2.5") << qint64(-2) << true << -2.5;
    QTest::newRow("-3.5 rounds to -4") << QByteArray("-3.5") << QStringLiteral("-3.5") << qint64(-4) << true << -3.5;
    QTest::newRow("2.6 rounds to 3") << QByteArray("2.6") << QStringLiteral("2.6") << qint64(3) << true << 2.6;
    // S prints the shortest text that reads back to the same double, so 0.1 comes out as "0.1"
    // rather than as its full binary expansion.
    QTest::newRow("0.1 reads as its shortest text") << QByteArray("0.1") << QStringLiteral("0.1") << qint64(0) << true
                                                    << 0.1;
    QTest::newRow("float zero") << QByteArray("0.0") << QStringLiteral("0") << qint64(0) << false << 0.0;
    QTest::newRow("float beyond integers") << QByteArray("1e300") << QStringLiteral("1e+300") << qint64(0) << true
                                           << 1e300;
    // A boolean reads as the text "true", the integer 1 and the double 1.0.
    QTest::newRow("true") << QByteArray("true") << QStringLiteral("true") << qint64(1) << true << 1.0;
    QTest::newRow("false") << QByteArray("false") << QStringLiteral("false") << qint64(0) << false << 0.0;
    // Containers give no text and no number but count as true.
    QTest::newRow("object") << QByteArray(R"({"a":1})") << QString() << qint64(0) << true << 0.0;
    QTest::newRow("empty array") << QByteArray("[]") << QString() << qint64(0) << true << 0.0;
}

void TestConfig::reading()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(bool, boolean);
    QFETCH(double, floating);
    TMVJson json;
    // The "nothing stored" row leaves the key out entirely instead of storing null, which is what
    // lets the last two checks tell the rows apart.
    if (!stored.isEmpty())
        json.Run["v"] = JsonValue::parse(stored.toStdString());
    QCOMPARE(json.S(QStringLiteral("v")), text);
    QCOMPARE(json.I(QStringLiteral("v")), integer);
    QCOMPARE(json.B(QStringLiteral("v")), boolean);
    QCOMPARE(json.F(QStringLiteral("v")), floating);
    // O finds a key even when its value is JSON null, so only the absent row gives nullptr.
    QCOMPARE(json.O(QStringLiteral("v")) != nullptr, !stored.isEmpty());
    // Probe returns a null value both for a missing key and for a stored null, so it cannot tell
    // those two rows apart.
    QCOMPARE(JsonPath::Probe(json.Run, QStringLiteral("v")).is_null(), stored.isEmpty() || stored == "null");
}

// Paths are dotted object keys. Lookup fails when it must descend below a non-object, when a
// segment is missing or empty, when the path is empty, and when a key differs in case.
void TestConfig::readingByPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("three levels") << QStringLiteral("run.form.height") << QStringLiteral("700") << true;
    // An object is found but has no text.
    QTest::newRow("an object") << QStringLiteral("run.form") << QString() << true;
    QTest::newRow("below a text") << QStringLiteral("run.form.height.more") << QString() << false;
    QTest::newRow("below a top-level text") << QStringLiteral("x.y") << QString() << false;
    QTest::newRow("missing middle") << QStringLiteral("run.missing.height") << QString() << false;
    QTest::newRow("empty path") << QString() << QString() << false;
    QTest::newRow("trailing dot") << QStringLiteral("run.") << QString() << false;
    QTest::newRow("case matters") << QStringLiteral("Run.form.height") << QString() << false;
}

void TestConfig::readingByPath()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(bool, found);
    TMVJson json;
    // The top-level "x" is a text, so the "x.y" row tests descending through a scalar at the root
    // as well as deeper down.
    json.Run = Parse(R"({"run":{"form":{"height":"700"}},"x":"scalar"})");
    QCOMPARE(json.S(path), text);
    QCOMPARE(json.O(path) != nullptr, found);
}

// Write turns each step that is not an object (text, array, null) into an object and creates
// missing ones. It replaces a leaf in its place so sibling order stays, and appends new keys at
// the end. An empty path, or a root that is not an object, leaves the tree unchanged.
void TestConfig::writing_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("creates missing objects") << QByteArray("{}") << QStringLiteral("data.sh.day") << QByteArray(R"("d")")
                                             << QByteArray(R"({"data":{"sh":{"day":"d"}}})");
    QTest::newRow("through a text") << QByteArray(R"({"a":"x"})") << QStringLiteral("a.b") << QByteArray("1")
                                    << QByteArray(R"({"a":{"b":1}})");
    QTest::newRow("through an array") << QByteArray(R"({"a":[1,2]})") << QStringLiteral("a.b") << QByteArray("1")
                                      << QByteArray(R"({"a":{"b":1}})");
    QTest::newRow("through null") << QByteArray(R"({"a":null})") << QStringLiteral("a.b.c") << QByteArray("true")
                                  << QByteArray(R"({"a":{"b":{"c":true}}})");
    QTest::newRow("replaces in place, siblings kept")
        << QByteArray(R"({"a":{"b":1,"c":2},"d":3})") << QStringLiteral("a.b") << QByteArray(R"("t")")
        << QByteArray(R"({"a":{"b":"t","c":2},"d":3})");
    QTest::newRow("new keys go last") << QByteArray(R"({"z":1})") << QStringLiteral("a") << QByteArray("2.5")
                                      << QByteArray(R"({"z":1,"a":2.5})");
    QTest::newRow("an object value") << QByteArray("{}") << QStringLiteral("run.lhb.filter")
                                     << QByteArray(R"({"1":{"0":true}})")
                                     << QByteArray(R"({"run":{"lhb":{"filter":{"1":{"0":true}}}}})");
    // An empty path writes nothing, even though the value 5 is given.
    QTest::newRow("empty path changes nothing") << QByteArray(R"({"a":1})") << QString() << QByteArray("5")
                                                << QByteArray(R"({"a":1})");
    // The root is never replaced: an array root stays as it was, and nothing is written.
    QTest::newRow("an array root is not replaced") << QByteArray("[1]") << QStringLiteral("a") << QByteArray("2")
                                                   << QByteArray("[1]");
}

void TestConfig::writing()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, path);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    JsonValue tree = JsonValue::parse(initial.toStdString());
    JsonPath::Write(tree, path, JsonValue::parse(value.toStdString()));
    // Dump keeps key order, so this comparison checks where each key sits as well as its value.
    QCOMPARE(Dump(tree), QString::fromLatin1(expected));
}

// SetDefault writes the default only when the value is absent or null; any other value is kept as
// stored, including 0, the empty text and false. A text in the way is replaced by an object so the
// default can be placed.
void TestConfig::setDefault_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QByteArray>("expected");
    // The default goes in as the text "700", not as a number.
    QTest::newRow("absent: stored as text") << QByteArray("{}") << QByteArray(R"({"form":{"height":"700"}})");
    QTest::newRow("null: stored as text") << QByteArray(R"({"form":{"height":null,"width":1}})")
                                          << QByteArray(R"({"form":{"height":"700","width":1}})");
    QTest::newRow("integer kept") << QByteArray(R"({"form":{"height":900}})")
                                  << QByteArray(R"({"form":{"height":900}})");
    QTest::newRow("zero kept") << QByteArray(R"({"form":{"height":0}})") << QByteArray(R"({"form":{"height":0}})");
    QTest::newRow("empty text kept") << QByteArray(R"({"form":{"height":""}})")
                                     << QByteArray(R"({"form":{"height":""}})");
    QTest::newRow("false kept") << QByteArray(R"({"form":{"height":false}})")
                                << QByteArray(R"({"form":{"height":false}})");
    // The text under "form" is replaced by an object to hold the default.
    QTest::newRow("below a text") << QByteArray(R"({"form":"x"})") << QByteArray(R"({"form":{"height":"700"}})");
}

void TestConfig::setDefault()
{
    QFETCH(QByteArray, initial);
    QFETCH(QByteArray, expected);
    JsonValue tree = JsonValue::parse(initial.toStdString());
    // Uses the shared Json object only for its SetDefault method; the tree changed is the local
    // one.
    Json.SetDefault(tree, QStringLiteral("form.height"), QStringLiteral("700"));
    QCOMPARE(Dump(tree), QString::fromLatin1(expected));
}

// Compares the whole compact dump, so the order in which BuildDefaultTree adds keys matters as
// much as each value.
void TestConfig::defaultTree()
{
    TMVJson json;
    BuildDefaultTree(json);
    // Every key and its value, in the order they are built.
    const char *expected = R"({"app":{"caption":"Morvane","title":"Morvane Client","pass":"Kx7Qm2Vt9Lr4Wz8N",)"
        R"("ver":"1.2.3.12","down":".\\Download.exe","run":".\\Setting\\Run.dat"},)"
        R"("data":{"path":".\\Data\\","sh":{"day":".\\Data\\国内股票-上证证券\\day\\"},)"
        R"("sz":{"day":".\\Data\\国内股票-深证证券\\day\\"},"code":".\\Data\\code.dat",)"
        R"("finance":".\\Data\\finance.dat","lhb":".\\Data\\lhb.dat","yyb":".\\Data\\yyb.dat"},)"
        R"("msg":{"tel":"400-000-0000","url":"http://127.0.0.1:8610/","developing":"功能开发中……",)"
        R"("error":"发生错误，请与客服联系：400-000-0000",)"
        R"("exist":"缺少文件，请重新下载安装！\r\nhttp://127.0.0.1:8610/","search":"查找无结果！",)"
        R"("timeout":"访问超时，请稍候再试……"},)"
        R"("upd":{"bat":".\\Setting\\Update.bat","client":".\\Setting\\Client.upd","down":".\\Setting\\Download.upd"},)"
        R"("url":{"go":"http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb",)"
        R"("help":"http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=help",)"
        R"("login":"http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=login",)"
        R"("ggcg":"http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=%s",)"
        R"("report":"http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=report",)"
        R"("update":"http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=update"}})";
    QCOMPARE(Dump(json.Run), QString::fromUtf8(expected));
    // Checks that the \r\n escapes in the built-in text became a real CR LF pair: the last 24
    // characters are those two control characters and the 22 characters that follow them.
    QCOMPARE(json.S(QStringLiteral("msg.exist")).right(24), QStringLiteral("\r\nhttp://127.0.0.1:8610/"));
    // "ggcg" exists only under "url", so looking it up under "data" finds nothing and S gives an
    // empty text.
    QVERIFY(json.S(QStringLiteral("data.ggcg")).isEmpty());
}

// BuildDefaultTree replaces each built-in top-level object with a fresh one: the stray "extra" key
// goes, the caption is restored, and the "url" text becomes an object again. The "run" subtree is
// kept untouched.
void TestConfig::defaultTreeIsRebuiltAndLeavesRunAlone()
{
    TMVJson json;
    json.Run = Parse(R"({"run":{"form":{"height":900}},"app":{"caption":"Old","extra":1},"url":"broken"})");
    const JsonValue *root = &json.Run;
    BuildDefaultTree(json);
    QCOMPARE(&json.Run, root);
    QCOMPARE(Dump(json.Run["run"]), QStringLiteral(R"({"form":{"height":900}})"));
    QCOMPARE(json.S(QStringLiteral("app.caption")), QStringLiteral("Morvane"));
    QVERIFY(!json.O(QStringLiteral("app.extra")));
    QCOMPARE(json.S(QStringLiteral("url.help")), QStringLiteral("http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=help"));
}

void TestConfig::savedTextIsCompactAscii()
{
    TWorkDir wd;
    const JsonValue tree = Parse(R"({"name":"龙虎榜","emoji":"😀","ctl":"a\tb","n":[1,2.5,-3],"o":{"t":true,"z":null}})");
    // The backslash path is resolved in the working directory, with backslashes as separators, and
    // the missing Setting folder is created; the file appears at Setting/Run.dat.
    QVERIFY(Json.SaveJson(tree, QStringLiteral(".\\Setting\\Run.dat"), QString(), true));
    const QByteArray file = ReadFile(wd.File(QStringLiteral("Setting/Run.dat")));
    // 78 9C is the zlib header for deflate at the default level, so the file is a zlib stream
    // rather than raw deflate or gzip.
    QCOMPARE(file.left(2).toHex(), QByteArray("789c"));
    QCOMPARE(Unzlib(file),
             QByteArray(R"({"name":"\u9f99\u864e\u699c","emoji":"\ud83d\ude00","ctl":"a\tb","n":[1,2.5,-3],)"
                        R"("o":{"t":true,"z":null}})"));
    const JsonValue back = Json.LoadJson(QStringLiteral(".\\Setting\\Run.dat"), true, QString());
    QCOMPARE(Dump(back), Dump(tree));
}

// Covers the uncompressed mode, saving with a key in both modes, and an array root.
void TestConfig::otherSaveModesRoundTrip()
{
    TWorkDir wd;
    const JsonValue tree = Parse(R"({"a":{"b":"中文"},"c":[1,2]})");
    const QString key = QStringLiteral("Kx7Qm2Vt9Lr4Wz8N");

    // Indented, uncompressed: still pure ASCII.
    QVERIFY(Json.SaveJson(tree, QStringLiteral("plain.json"), QString(), false));
    const QByteArray plain = ReadFile(wd.File(QStringLiteral("plain.json")));
    // The uncompressed form is indented by two spaces per level with a space after each colon, yet
    // non-ASCII text is still escaped.
    QVERIFY(plain.contains("\n  \"a\": {"));
    QVERIFY(plain.contains(R"("\u4e2d\u6587")"));
    QCOMPARE(Dump(Json.LoadJson(QStringLiteral("plain.json"), false, QString())), Dump(tree));

    // For both compression settings, a keyed file loads back only with the same key; loading it
    // without a key gives an empty object rather than a broken tree.
    for (bool compress : {true, false}) {
        QVERIFY(Json.SaveJson(tree, QStringLiteral("keyed.dat"), key, compress));
        QCOMPARE(Dump(Json.LoadJson(QStringLiteral("keyed.dat"), compress, key)), Dump(tree));
        QCOMPARE(Dump(Json.LoadJson(QStringLiteral("keyed.dat"), compress, QString())), QStringLiteral("{}"));
    }

    // An array root can be saved and loaded, unlike the scalar roots refused in saveOfScalarFails.
    QVERIFY(Json.SaveJson(Parse("[1,\"x\"]"), QStringLiteral("array.dat"), QString(), true));
    QCOMPARE(Dump(Json.LoadJson(QStringLiteral("array.dat"), true, QString())), QStringLiteral(R"([1,"x"])"));
}

// Each row is the raw file content and the loader's result. Only the first JSON value is read and
// the rest is ignored. Bytes are read one character each unless the text starts with FF FE, which
// selects UTF-16LE. Only an object or array root is accepted, and every failure gives an empty
// object.
void TestConfig::loading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("decompress");
    QTest::addColumn<QByteArray>("expected"); // compact ASCII text of the result
    const QByteArray packed = Zlib(R"({"form":{"height":900,"width":1000}})");

    QTest::newRow("zlib object") << packed << true << QByteArray(R"({"form":{"height":900,"width":1000}})");
    QTest::newRow("text after the value") << Zlib(R"({"a":1} trailing, not JSON {)") << true
                                          << QByteArray(R"({"a":1})");
    QTest::newRow("second value ignored") << Zlib("[1][2]") << true << QByteArray("[1]");
    // The three UTF-8 bytes of one Chinese character are read as three separate characters,
    // U+00E4, U+00B8 and U+00AD.
    QTest::newRow("bytes are characters, not UTF-8") << Zlib("{\"a\":\"\xE4\xB8\xAD\"}") << true
                                                     << QByteArray(R"({"a":"\u00e4\u00b8\u00ad"})");
    // After FF FE each byte pair is one character, and junk after the value is ignored here too.
    QTest::newRow("FF FE: UTF-16LE") << Zlib(Utf16Le(QStringLiteral("{\"a\":\"中\"} junk"))) << true
                                     << QByteArray(R"({"a":"\u4e2d"})");
    // A single byte left over after the last full UTF-16 unit does not stop the value before it
    // from loading.
    QTest::newRow("FF FE with an odd last byte") << Zlib(Utf16Le(QStringLiteral("[7]")) + "x") << true
                                                 << QByteArray("[7]");
    // The last four bytes of a zlib stream are its Adler-32 check; without them the content still
    // loads, so the loader does not demand the check.
    QTest::newRow("check value missing") << packed.left(packed.size() - 4) << true
                                         << QByteArray(R"({"form":{"height":900,"width":1000}})");
    // Half the stream ends inside the JSON text, so parsing fails and the result is empty.
    QTest::newRow("cut inside the JSON") << packed.left(packed.size() / 2) << true << QByteArray("{}");
    // The decompress flag must match the file: plain text read with decompression on gives an
    // empty object, and so does zlib read with it off.
    QTest::newRow("plain JSON with decompress on") << QByteArray(R"({"form":{"height":900}})") << true
                                                   << QByteArray("{}");
    QTest::newRow("plain JSON with decompress off") << QByteArray(R"({"form":{"height":900}} tail)") << false
                                                    << QByteArray(R"({"form":{"height":900}})");
    QTest::newRow("zlib with decompress off") << packed << false << QByteArray("{}");
    // A valid zlib header followed by deflate bytes that cannot be decoded.
    QTest::newRow("corrupt zlib") << QByteArray::fromHex("789cff00000000") << true << QByteArray("{}");
    QTest::newRow("empty file") << QByteArray() << true << QByteArray("{}");
    QTest::newRow("empty text inside") << Zlib("") << true << QByteArray("{}");
    QTest::newRow("invalid JSON") << Zlib(R"({"a":})") << true << QByteArray("{}");
    // Valid JSON whose root is a number, text or null is refused just like invalid text.
    QTest::newRow("a number") << Zlib("42") << true << QByteArray("{}");
    QTest::newRow("a text") << Zlib(R"("form")") << true << QByteArray("{}");
    QTest::newRow("null") << Zlib("null") << true << QByteArray("{}");
    // Whitespace around the value is allowed.
    QTest::newRow("an array") << Zlib(" [1,\"a\"] ") << true << QByteArray(R"([1,"a"])");
}

void TestConfig::loading()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, decompress);
    QFETCH(QByteArray, expected);
    TWorkDir wd;
    QVERIFY(WriteFile(wd.File(QStringLiteral("Run.dat")), file));
    const JsonValue v = Json.LoadJson(wd.File(QStringLiteral("Run.dat")), decompress, QString());
    // Serialise with true gives the compact ASCII text as bytes, so the result can be compared
    // directly with the expected column.
    QCOMPARE(TMVJson::Serialise(v, true), expected);
}

// A file nesting 200000 arrays loads as an empty object, while 100 levels load and serialise back
// byte for byte.
void TestConfig::deeplyNestedFileIsRefused()
{
    TWorkDir wd;
    // The file is 400000 bytes: 200000 opening brackets followed by as many closing ones.
    const int depth = 200000;
    const QByteArray nested = QByteArray(depth, '[') + QByteArray(depth, ']');
    QVERIFY(WriteFile(wd.File(QStringLiteral("Run.dat")), Zlib(nested)));
    const JsonValue v = Json.LoadJson(QStringLiteral("Run.dat"), true, QString());
    QCOMPARE(Dump(v), QStringLiteral("{}"));
    // The program's own nesting is far below the limit.
    const QByteArray modest = QByteArray(100, '[') + QByteArray(100, ']');
    QVERIFY(WriteFile(wd.File(QStringLiteral("Run.dat")), Zlib(modest)));
    QCOMPARE(TMVJson::Serialise(Json.LoadJson(QStringLiteral("Run.dat"), true, QString()), true), modest);
}

// A missing file, a path through a missing folder, a folder and an empty name all give an empty
// object.
void TestConfig::missingOrUnreadableFileGivesEmptyObject()
{
    TWorkDir wd;
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    for (const char *name : {"missing.dat", ".\\Setting\\Run.dat", "folder", ""})
        QCOMPARE(Dump(Json.LoadJson(QString::fromLatin1(name), true, QString())), QStringLiteral("{}"));
}

// Each row is the settings file's JSON, the height read with I, the width read with S, and the
// JSON saved back. The defaults "700" and "1000" fill in only what is absent or null, stored as
// text; kept values keep their type and key order, and extra keys survive.
void TestConfig::runSubtree_data()
{
    QTest::addColumn<QByteArray>("json"); // the settings file's JSON; empty: no settings file
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("no settings file") << QByteArray() << qint64(700) << QStringLiteral("1000")
                                      << QByteArray(R"({"form":{"height":"700","width":"1000"}})");
    QTest::newRow("height only") << QByteArray(R"({"form":{"height":900}})") << qint64(900) << QStringLiteral("1000")
                                 << QByteArray(R"({"form":{"height":900,"width":"1000"}})");
    QTest::newRow("both, and more") << QByteArray(R"({"lhb":{"attention":[3]},"form":{"width":1280,"height":800}})")
                                    << qint64(800) << QStringLiteral("1280")
                                    << QByteArray(R"({"lhb":{"attention":[3]},"form":{"width":1280,"height":800}})");
    QTest::newRow("text height") << QByteArray(R"({"form":{"height":"650"}})") << qint64(650) << QStringLiteral("1000")
                                 << QByteArray(R"({"form":{"height":"650","width":"1000"}})");
    QTest::newRow("null width") << QByteArray(R"({"form":{"height":900,"width":null}})") << qint64(900)
                                << QStringLiteral("1000") << QByteArray(R"({"form":{"height":900,"width":"1000"}})");
    // An array cannot hold the window size: the run subtree starts empty and takes the defaults.
    QTest::newRow("an array") << QByteArray("[900,1000]") << qint64(700) << QStringLiteral("1000")
                              << QByteArray(R"({"form":{"height":"700","width":"1000"}})");
    QTest::newRow("a number") << QByteArray("900") << qint64(700) << QStringLiteral("1000")
                              << QByteArray(R"({"form":{"height":"700","width":"1000"}})");
}

// Order matters: BuildDefaultTree provides the paths, LoadRunSubtree reads the file into "run" and
// applies the defaults, and SaveRunSubtree writes only the "run" subtree, compressed, to
// Setting/Run.dat.
void TestConfig::runSubtree()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, height);
    QFETCH(QString, width);
    QFETCH(QByteArray, saved);
    TWorkDir wd;
    // With no JSON given, no Setting folder is made, so the load finds no file.
    if (!json.isEmpty()) {
        QVERIFY(QDir().mkdir(QStringLiteral("Setting")));
        QVERIFY(WriteFile(wd.File(QStringLiteral("Setting/Run.dat")), Zlib(json)));
    }
    TMVJson config;
    BuildDefaultTree(config);
    LoadRunSubtree(config);
    QCOMPARE(config.I(QStringLiteral("run.form.height")), height);
    QCOMPARE(config.S(QStringLiteral("run.form.width")), width);
    // In the "no settings file" row the save must create the Setting folder itself.
    QVERIFY(SaveRunSubtree(config));
    QCOMPARE(Unzlib(ReadFile(wd.File(QStringLiteral("Setting/Run.dat")))), saved);
}

// A settings file that holds "app" and "url" objects lands entirely under "run", so it cannot
// change the built-in tree; in particular app.run, the path of the settings file, stays as built.
void TestConfig::settingsObjectsLandUnderRun()
{
    TWorkDir wd;
    QVERIFY(QDir().mkdir(QStringLiteral("Setting")));
    const QByteArray json = R"({"app":{"caption":"Other","run":"elsewhere.dat"},"url":{"go":"http://x/"}})";
    QVERIFY(WriteFile(wd.File(QStringLiteral("Setting/Run.dat")), Zlib(json)));
    TMVJson config;
    BuildDefaultTree(config);
    TMVJson reference;
    BuildDefaultTree(reference);
    LoadRunSubtree(config);
    QCOMPARE(config.S(QStringLiteral("run.app.caption")), QStringLiteral("Other"));
    QCOMPARE(config.S(QStringLiteral("run.url.go")), QStringLiteral("http://x/"));
    // Once "run" is removed, what remains is exactly a freshly built default tree.
    config.Run.erase("run");
    QCOMPARE(Dump(config.Run), Dump(reference.Run));
}

// A plain file named "blocker" stands where a folder is needed, so the save fails in both modes.
// The file stays a file, and nothing else is created beside it.
void TestConfig::saveToUncreatableFolderFails()
{
    TWorkDir wd;
    QVERIFY(WriteFile(wd.File(QStringLiteral("blocker")), QByteArray()));
    QVERIFY(!Json.SaveJson(Parse(R"({"a":1})"), QStringLiteral(".\\blocker\\sub\\Run.dat"), QString(), true));
    QVERIFY(!Json.SaveJson(Parse(R"({"a":1})"), QStringLiteral(".\\blocker\\sub\\Run.dat"), QString(), false));
    QVERIFY(QFileInfo(wd.File(QStringLiteral("blocker"))).isFile());
    QCOMPARE(Entries(wd.File(QStringLiteral("."))), QStringList{QStringLiteral("blocker")});
}

// Scalar roots are refused before anything is written; not even the target file appears.
void TestConfig::saveOfScalarFails()
{
    TWorkDir wd;
    for (const char *scalar : {"42", "\"text\"", "null", "true"}) {
        QVERIFY2(!Json.SaveJson(Parse(scalar), QStringLiteral(".\\Setting\\Run.dat"), QString(), true), scalar);
        QVERIFY(!QFile::exists(wd.File(QStringLiteral("Setting/Run.dat"))));
    }
}

// The target path is a folder with a file inside. The save fails, that file keeps its content, and
// no extra entry is left in Setting.
void TestConfig::saveOverFolderFails()
{
    TWorkDir wd;
    QVERIFY(QDir().mkpath(QStringLiteral("Setting/Run.dat")));
    QVERIFY(WriteFile(wd.File(QStringLiteral("Setting/Run.dat/inside")), "kept"));
    QVERIFY(!Json.SaveJson(Parse(R"({"a":1})"), QStringLiteral(".\\Setting\\Run.dat"), QString(), true));
    QCOMPARE(ReadFile(wd.File(QStringLiteral("Setting/Run.dat/inside"))), QByteArray("kept"));
    QCOMPARE(Entries(wd.File(QStringLiteral("Setting"))), QStringList{QStringLiteral("Run.dat")});
}

// Unix only. After a good save, the same save is made to fail by lowering the per-process
// file-size limit. The old file must then be unchanged byte for byte, with no leftover entry
// beside it.
void TestConfig::failedWriteKeepsThePreviousFile()
{
#ifdef Q_OS_UNIX
    TWorkDir wd;
    const QString name = QStringLiteral(".\\Setting\\Run.dat");
    QVERIFY(Json.SaveJson(Parse(R"({"form":{"height":900,"width":1000}})"), name, QString(), true));
    const QString path = wd.File(QStringLiteral("Setting/Run.dat"));
    const QByteArray before = ReadFile(path);
    // Ensures the first save wrote real content for the later comparison.
    QVERIFY(before.size() > 10);

    // A run subtree that compresses to far more than the file-size limit set below.
    JsonValue big = JsonValue::object();
    // The fixed seed 5 makes every run write the same data. 400 values, each built from two 64-bit
    // random numbers in decimal (up to 40 digits), hardly compress, so the output is far above
    // 1024 bytes.
    QRandomGenerator gen(5);
    for (int i = 0; i < 400; ++i)
        big["k" + std::to_string(i)] = std::to_string(gen.generate64()) + std::to_string(gen.generate64());

    // The kernel refuses writes beyond the limit (also for root); the signal it raises is ignored.
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit low = old;
    // Only the soft limit is lowered; the hard limit stays, so the old limit can be restored
    // without privileges.
    low.rlim_cur = 1024;
    // By default SIGXFSZ ends the process; ignored, a write past the limit fails with an error
    // instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &low) == 0);
    const bool saved = Json.SaveJson(big, name, QString(), true);
    // The limit and the handler are restored before any check, since a failing check returns from
    // the test at once.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QVERIFY(ReadFile(path) == before);
    QCOMPARE(Entries(wd.File(QStringLiteral("Setting"))), QStringList{QStringLiteral("Run.dat")});
    // Without the limit the same save goes through.
    QVERIFY(Json.SaveJson(big, name, QString(), true));
    QCOMPARE(Dump(Json.LoadJson(name, true, QString())), Dump(big));
#else
    QSKIP("needs a per-process file-size limit");
#endif
}

void TestConfig::changesSavedSoonTogether()
{
    // A burst of changes is saved once, shortly after its last change; without a saver, or after it
    // went away, nothing is written.
    QTemporaryDir dir;
    // The shared Json object and the static TRunSaver resolve the settings path against the
    // working directory, so the test moves into its own temporary folder.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // With no settings file, LoadRunSubtree leaves the defaults under "run", and app.run gives the
    // path the saver writes to.
    BuildDefaultTree(Json);
    LoadRunSubtree(Json);
    const QString file = QStringLiteral("Setting/Run.dat");
    // With no saver alive, a change leaves nothing pending.
    TRunSaver::Changed();
    QVERIFY(!TRunSaver::Pending());
    {
        TRunSaver saver(Json);
        Json.Put(QStringLiteral("run.lhb.attention"), Parse("[4]"));
        TRunSaver::Changed();
        QVERIFY(TRunSaver::Pending());
        // qWait keeps processing events, so the saver's timer can fire during the wait.
        QTest::qWait(TRunSaver::Delay / 2);
        Json.Put(QStringLiteral("run.lhb.attention"), Parse("[4,9]"));
        TRunSaver::Changed(); // the burst goes on: the save waits again
        // By now Delay + 20 ms have passed since the first change, so the file would exist had the
        // second change not restarted the wait.
        QTest::qWait(TRunSaver::Delay / 2 + 20);
        QVERIFY(!QFile::exists(file));
        // QTRY_VERIFY keeps processing events until the file appears or its timeout passes.
        QTRY_VERIFY(QFile::exists(file));
        QVERIFY(!TRunSaver::Pending());
        // Loads the file from the app.run path and checks its "lhb" object: the saved list is the
        // last one, [4,9], not [4].
        QCOMPARE(Dump(Json.LoadJson(Json.S(QStringLiteral("app.run")), true, QString())["lhb"]), QStringLiteral("{\"attention\":[4,9]}"));
        QVERIFY(QFile::remove(file));
        // The file is removed and a change is left pending just before the saver is destroyed.
        TRunSaver::Changed();
    }
    // Destroying the saver cancels the pending save.
    QVERIFY(!TRunSaver::Pending());
    // Waits twice the delay so that a save still scheduled would have had time to write the file.
    QTest::qWait(TRunSaver::Delay * 2);
    QVERIFY(!QFile::exists(file));
    QDir::setCurrent(old);
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
