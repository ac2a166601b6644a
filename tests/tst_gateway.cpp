// The service gateway, started in-process on a free loopback port: every route's status, content
// type and body, the holdings lists read the way the client reads them, the passport's sign-in,
// the report page's links in the form the client converts, and the command line of mv-gateway.
#include "Fixture.h"
#include "Gateway.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QSet>

#include <cmath>
#include <memory>

namespace {

// One HTTP reply cut down to what the tests compare. Status stays 0 when the reply carries no HTTP
// status, because toInt of an empty attribute gives 0. Type and SetCookie hold the raw header
// bytes and are empty when the header is absent.
struct TAnswer
{
    int Status = 0;
    QByteArray Type;
    QByteArray Body;
    QByteArray SetCookie;
};

// The gateway's dispatch address with sn=lhb; every route is picked by appending "&a=...". The
// routes rows show that a missing or different sn, or another path, answers 404 instead.
const QString Go = QStringLiteral("/MV/SDA/Go.asp?sn=lhb");

// Builds one holdings-change entry. Kind, relation, ratio 0.0123 and the holding after the change
// (50000) are fixed, and the executive field repeats the person. An empty name leaves the key out
// altogether, so the gateway must take the name from the stocks list.
QJsonObject Change(const QString &date, const QString &code, const QString &name, const QString &person, double shares,
                   double price, double amount, const QString &reason, const QString &position = QStringLiteral("董事"))
{
    QJsonObject c{{"date", date},     {"code", code},       {"person", person},
                  {"shares", shares}, {"price", price},     {"amount", amount},
                  {"reason", reason}, {"kind", "A股"},      {"executive", person},
                  {"position", position}, {"relation", "本人"}, {"ratio", 0.0123},
                  {"after", 50000}};
    // An empty name drops the key instead of storing an empty string. The fixture's 300003 entry
    // relies on this: holdingsContent expects "丙药业" from the stocks array.
    if (!name.isEmpty())
        c.insert(QStringLiteral("name"), name);
    return c;
}

// A small holdings file: two days share a date, one name comes from the quotes only, one stock has
// no quote, one position holds a comma, one reason holds braces, one person starts with a quote,
// and two entries are invalid.
QByteArray HoldingsFixture()
{
    QJsonArray stocks{QJsonObject{{"code", "600001"}, {"name", "甲科技"}, {"price", 12.34}, {"change", 1.5}},
                      QJsonObject{{"code", "000002"}, {"name", "乙银行"}, {"price", 8.8}, {"change", -2.25}},
                      QJsonObject{{"code", "300003"}, {"name", "丙药业"}, {"price", 20}, {"change", 0}}};
    // noExtras has no ratio and no holding after the change, and holdingsContent expects both
    // fields back empty. Its code 688004 has no entry in stocks, so its latest price and change
    // show "-".
    QJsonObject noExtras = Change("2024-03-12", "688004", "丁材料", "赵六", -100, 30, -3000, "二级市场买卖");
    noExtras.remove(QStringLiteral("ratio"));
    noExtras.remove(QStringLiteral("after"));
    // Eight entries. The date 2024-13-01 and the 0.5 share count are rejected, which leaves six
    // rows in the change list. The two entries dated 2024-03-15 check that entries of one day keep
    // the file's order, 600001 before 300003.
    QJsonArray changes{
        Change("2024-03-10", "000002", "乙银行", "王强", 1000, 9.5, 9500, "竞价交易"),
        Change("2024-03-15", "600001", "甲科技", "张伟", 1000, 10, 10000, "二级市场买卖", "董事,总经理"),
        Change("2024-03-14", "600001", "甲科技", "李娜", -400, 12.5, -5000, "大宗交易{补充}"),
        Change("2024-03-13", "000002", "乙银行", "王强", -3000, 9, -27000, "竞价交易"),
        Change("2024-03-15", "300003", QString(), "\"小\"明", 200, 20, 4000, "股权激励"),
        noExtras,
        Change("2024-13-01", "600001", "甲科技", "张伟", 100, 10, 1000, "二级市场买卖"),
        Change("2024-03-11", "600001", "甲科技", "张伟", 0.5, 10, 5, "二级市场买卖"),
    };
    // QJsonDocument writes the Chinese text as UTF-8. The gateway has to answer in ASCII, so it
    // cannot pass these bytes through unchanged.
    return QJsonDocument(QJsonObject{{"stocks", stocks}, {"changes", changes}}).toJson();
}

// Creates the parent folders first, so Data/ggcg.json can be written into a fresh temporary
// folder. Returns false when the open fails or the write is short. Truncate lets a shorter rewrite
// leave no old tail, which holdingsFileStates needs when it swaps the fixture for a cut or an
// empty file.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The client's field split: commas only; a field that starts with a double quote runs to its closing
// quote, and a doubled quote inside stands for one.
QStringList SplitFields(const QString &row)
{
    // Example: the row 1,"a,b",x splits into "1", "a,b" and "x". The row """小""明",2 splits into
    // "小"明 with its quotes kept, and "2".
    QStringList fields;
    qsizetype i = 0;
    for (;;) {
        QString f;
        // A quote counts only as the first character of a field. A quote later in a field is kept
        // as plain text.
        if (i < row.size() && row.at(i) == u'"') {
            for (++i; i < row.size(); ++i) {
                if (row.at(i) == u'"') {
                    if (i + 1 < row.size() && row.at(i + 1) == u'"') {
                        f += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                f += row.at(i);
            }
            // Text between the closing quote and the next comma still joins the field, so "ab"cd
            // gives abcd.
            while (i < row.size() && row.at(i) != u',')
                f += row.at(i++);
        } else {
            while (i < row.size() && row.at(i) != u',')
                f += row.at(i++);
        }
        fields << f;
        // An empty row gives one empty field, and a trailing comma gives a final empty field.
        // holdingsContent relies on the second case to find its empty ratio and holding fields.
        if (i >= row.size())
            break;
        ++i; // the comma
    }
    return fields;
}

// A holdings response read the way the client reads it: GBK text without " 00:00:00", cut from
// the first "{" to the first "}", parsed, and each "data" element split into fields.
bool ClientRows(const QByteArray &body, QList<QStringList> &rows)
{
    // fromLatin1 maps each byte to one character. holdingsLists checks that every byte is below
    // 0x80, and for such bytes Latin-1 and GBK agree.
    QString text = QString::fromLatin1(body); // the body must be ASCII, which reads the same as GBK
    // Dropping " 00:00:00" turns the date-times into plain dates, so field 14 parses with
    // yyyy-MM-dd.
    text.remove(QStringLiteral(" 00:00:00"));
    // The cut ends at the first "}" anywhere in the text. A raw brace inside a value, such as the
    // reason "大宗交易{补充}", would end the object early and make fromJson fail. holdingsLists
    // therefore counts exactly one "}" in the body.
    const qsizetype open = text.indexOf(u'{'), close = text.indexOf(u'}');
    if (open < 0 || close < open)
        return false;
    // toLatin1 gives back the same bytes, because the text is ASCII.
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(open, close - open + 1).toLatin1());
    if (!doc.isObject() || !doc.object().value(u"data").isArray())
        return false;
    const QJsonArray data = doc.object().value(u"data").toArray();
    // Each data element is expected to be a string. Any other JSON value gives an empty string,
    // which splits into one empty field and fails the field count checks.
    for (const QJsonValue &v : data)
        rows << SplitFields(v.toString());
    return true;
}

// The client's list split of a link address: the separator and every run of characters 1 to 32 end
// a part; leading blanks are skipped; a separator at the very end adds an empty part.
QStringList SplitList(const QString &s, QChar sep)
{
    // Example: "a = b" split on '=' gives "a" and "b", because the blanks around the separator end
    // a part and are skipped. "x&" split on '&' gives "x" and an empty part. An empty or all-blank
    // string gives no parts.
    QStringList parts;
    qsizetype i = 0;
    // Blanks are the code points 1 to 32. A blank ends a part just as the separator does, so "a b"
    // becomes two parts even without a separator.
    auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    while (i < s.size() && blank(s.at(i)))
        ++i;
    while (i < s.size()) {
        QString p;
        while (i < s.size() && s.at(i) != sep && !blank(s.at(i)))
            p += s.at(i++);
        parts << p;
        while (i < s.size() && blank(s.at(i)))
            ++i;
        // A separator followed only by blanks up to the end also adds the empty last part, because
        // the blanks are skipped before the end test.
        if (i < s.size() && s.at(i) == sep) {
            ++i;
            while (i < s.size() && blank(s.at(i)))
                ++i;
            if (i >= s.size())
                parts << QString();
        }
    }
    return parts;
}

} // namespace

// One gateway over m_root is started in initTestCase and shared by most slots. holdingsFileStates
// and demoHoldings start their own gateways over other folders. Fetch reaches the shared gateway
// unless it is given another port.
class TestGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routes_data();
    void routes();
    void holdingsLists_data();
    void holdingsLists();
    void holdingsContent();
    void holdingsFileStates();
    void demoHoldings();
    void signIn();
    void reportLinks();
    void siteAddressAnswers();
    void listensOnLoopbackOnly();
    void commandLine_data();
    void commandLine();

private:
    // A port of 0 sends the request to the shared gateway. Any other value reaches the local
    // gateway a slot has started itself.
    TAnswer Fetch(const QString &pathAndQuery, const QByteArray &method = "GET", const QByteArray &body = QByteArray(),
                  const QByteArray &contentType = QByteArray(), const QByteArray &cookie = QByteArray(),
                  quint16 port = 0);
    // The address prefix that links converted from the shared gateway's pages must start with.
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_gateway->Port()); }

    // Members are destroyed in reverse order, so m_root outlives m_gateway. The folder that holds
    // Data/ggcg.json stays in place while the gateway can still read it.
    QTemporaryDir m_root;
    std::unique_ptr<TGateway> m_gateway;
    // One network manager, reused by every Fetch.
    QNetworkAccessManager m_net;
};

// The fixture file is written before the gateway is built. Listening on port 0 lets the system
// pick a free port, and a non-zero Port() shows the bind succeeded.
void TestGateway::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(WriteFile(m_root.filePath(QStringLiteral("Data/ggcg.json")), HoldingsFixture()));
    m_gateway = std::make_unique<TGateway>(m_root.path());
    QString error;
    QVERIFY2(m_gateway->Listen(0, error), qPrintable(error));
    QVERIFY(m_gateway->Port() != 0);
}

TAnswer TestGateway::Fetch(const QString &pathAndQuery, const QByteArray &method, const QByteArray &body,
                           const QByteArray &contentType, const QByteArray &cookie, quint16 port)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port ? port : m_gateway->Port()).arg(pathAndQuery)));
    // Manual cookie handling keeps the manager's cookie jar out of every request, so a request
    // carries only the cookie passed in. signIn needs this to send an old cookie after sign-out.
    // The manual redirect policy hands back any 3xx answer as it is.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(60000); // a guard against a hang, not a measurement
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    // sendCustomRequest carries any verb, including HEAD, PUT and DELETE, through the same call.
    // An empty body is sent for GET.
    QNetworkReply *reply = m_net.sendCustomRequest(request, method, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never emit finished again, and exec would then wait
    // for good.
    if (!reply->isFinished())
        loop.exec();
    TAnswer a;
    a.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.Type = reply->rawHeader("Content-Type");
    a.Body = reply->readAll();
    a.SetCookie = reply->rawHeader("Set-Cookie");
    // deleteLater frees the reply on a later pass of the event loop, after readAll has already
    // copied the body.
    reply->deleteLater();
    return a;
}

// The type column is compared by prefix, so "text/plain" matches whatever parameters follow it.
// Error rows list no texts and check only status and type.
void TestGateway::routes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");   // start of the content type
    QTest::addColumn<QStringList>("holds"); // texts the body contains

    const QByteArray html = "text/html; charset=utf-8", text = "text/plain";
    QTest::newRow("login") << Go + "&a=login" << QByteArray("GET") << 200 << html
                           << QStringList{"<iframe", "<form", "method=\"post\"", "name=\"user\"", "name=\"pass\"", "通行证"};
    QTest::newRow("report") << Go + "&a=report" << QByteArray("GET") << 200 << html
                            << QStringList{"<script src=\"/js/jquery.min.js\"></script>", "id=\"maindiv\"", "研报中心"};
    QTest::newRow("help") << Go + "&a=help" << QByteArray("GET") << 200 << html
                          << QStringList{"通行证", "龙虎榜", "高管持股", "研报中心", "数据更新", "龙头席位", "活跃股票",
                                         "资金净买", "关注席位", "买卖意愿分析", "席位筛选器", "关键字查找"};
    QTest::newRow("items in another order") << QStringLiteral("/MV/SDA/Go.asp?a=help&sn=lhb") << QByteArray("GET") << 200
                                            << html << QStringList{"帮助说明"};
    QTest::newRow("jquery") << QStringLiteral("/js/jquery.min.js") << QByteArray("GET") << 200
                            << QByteArray("application/javascript") << QStringList{"jQuery"};
    QTest::newRow("style sheet") << QStringLiteral("/MV/SDA/css/mv.css") << QByteArray("GET") << 200
                                 << QByteArray("text/css") << QStringList{"#191919", "#dddddd", "#dddd00", "#000066"};
    QTest::newRow("passport notice") << QStringLiteral("/MV/SDA/notice.html") << QByteArray("GET") << 200 << html
                                     << QStringList{"公告"};
    QTest::newRow("report document") << QStringLiteral("/MV/SDA/Report/r001.html") << QByteArray("GET") << 200 << html
                                     << QStringList{"<h1>"};

    // The update action answers 404, the same as an unknown action.
    QTest::newRow("update is reserved") << Go + "&a=update" << QByteArray("GET") << 404 << text << QStringList();
    QTest::newRow("unknown a") << Go + "&a=zzz" << QByteArray("GET") << 404 << text << QStringList();
    QTest::newRow("no a") << Go << QByteArray("GET") << 404 << text << QStringList();
    QTest::newRow("no sn") << QStringLiteral("/MV/SDA/Go.asp?a=help") << QByteArray("GET") << 404 << text << QStringList();
    QTest::newRow("other sn") << QStringLiteral("/MV/SDA/Go.asp?sn=abc&a=help") << QByteArray("GET") << 404 << text
                              << QStringList();
    QTest::newRow("other path") << QStringLiteral("/MV/SDA/Other.asp?sn=lhb&a=help") << QByteArray("GET") << 404 << text
                                << QStringList();
    // The product's web site, named in the client's message about missing files.
    QTest::newRow("root") << QStringLiteral("/") << QByteArray("GET") << 200 << html
                          << QStringList{"Morvane", "缺少文件，请重新下载安装！", "数据更新"};
    QTest::newRow("unknown document") << QStringLiteral("/MV/SDA/Report/r999.html") << QByteArray("GET") << 404 << text
                                      << QStringList();
    // A percent-encoded "../" must not reach a file outside the report documents. It answers 404
    // like an unknown document.
    QTest::newRow("document outside the documents") << QStringLiteral("/MV/SDA/Report/..%2Freport.html")
                                                    << QByteArray("GET") << 404 << text << QStringList();
    // A repeated action is refused with 400, not settled by picking one of its values.
    QTest::newRow("repeated a") << Go + "&a=help&a=login" << QByteArray("GET") << 400 << text << QStringList();
    // An unknown m or r value on the holdings list is 400. The accepted pairs, empty m and r, or
    // m=1 with desc or asc, are covered by holdingsLists.
    QTest::newRow("unknown list m") << Go + "&a=ggcg&m=2&r=" << QByteArray("GET") << 400 << text << QStringList();
    QTest::newRow("unknown list r") << Go + "&a=ggcg&m=1&r=up" << QByteArray("GET") << 400 << text << QStringList();

    // A known route with the wrong method answers 405. An unknown path answers 404 whatever the
    // method, so the path decides before the method does.
    QTest::newRow("POST help") << Go + "&a=help" << QByteArray("POST") << 405 << text << QStringList();
    QTest::newRow("PUT ggcg") << Go + "&a=ggcg&m=&r=" << QByteArray("PUT") << 405 << text << QStringList();
    QTest::newRow("DELETE login") << Go + "&a=login" << QByteArray("DELETE") << 405 << text << QStringList();
    // HEAD on a page answers 200 with the page's type but no body, so no texts are listed.
    QTest::newRow("HEAD report") << Go + "&a=report" << QByteArray("HEAD") << 200 << html << QStringList();
    QTest::newRow("POST jquery") << QStringLiteral("/js/jquery.min.js") << QByteArray("POST") << 405 << text
                                 << QStringList();
    QTest::newRow("POST unknown path") << QStringLiteral("/nothing") << QByteArray("POST") << 404 << text << QStringList();
}

void TestGateway::routes()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    QFETCH(QStringList, holds);
    // The script is served from the system file TGateway::DefaultJquery. Without that file the row
    // is skipped rather than failed.
    if (path == u"/js/jquery.min.js" && !QFile::exists(TGateway::DefaultJquery))
        QSKIP("libjs-jquery is not installed");
    const TAnswer a = Fetch(path, method);
    QCOMPARE(a.Status, status);
    QVERIFY2(a.Type.startsWith(type), a.Type.constData());
    const QString body = QString::fromUtf8(a.Body);
    for (const QString &h : holds)
        QVERIFY2(body.contains(h), qPrintable(h));
    // A "{{" left in an HTML page would be an unfilled template placeholder. It is checked only on
    // 200 HTML answers.
    if (status == 200 && a.Type.startsWith("text/html"))
        QVERIFY(!body.contains(QStringLiteral("{{"))); // every placeholder is filled
}

void TestGateway::holdingsLists_data()
{
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("r");
    // The change list has 15 fields. The net lists have 8: rank, code, name, net amount, net
    // shares, latest price, change, and net amount divided by net shares.
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("order"); // sign of the net amounts and direction of the ranking; 0 for the change list

    // Order 1 means every net amount is positive, largest first. Order -1 means every net amount
    // is negative, most negative first.
    QTest::newRow("change list") << QString() << QString() << 15 << 0;
    QTest::newRow("net buying") << "1" << "desc" << 8 << 1;
    QTest::newRow("net selling") << "1" << "asc" << 8 << -1;
}

void TestGateway::holdingsLists()
{
    QFETCH(QString, m);
    QFETCH(QString, r);
    QFETCH(int, fields);
    QFETCH(int, order);
    // arg(m, r) fills %1 and %2 at once. Empty m and r give "m=&r=".
    const TAnswer a = Fetch(Go + QStringLiteral("&a=ggcg&m=%1&r=%2").arg(m, r));
    QCOMPARE(a.Status, 200);
    // The charset parameter is compared case-insensitively.
    QVERIFY2(a.Type.startsWith("application/json") && a.Type.toLower().contains("charset=gbk"), a.Type.constData());
    for (const char c : a.Body)
        QVERIFY2(uchar(c) < 0x80, "the body is ASCII, non-ASCII text travels as \\u escapes");
    QCOMPARE(a.Body.count('}'), 1); // the client cuts at the first "}": it must close the object
    QList<QStringList> rows;
    QVERIFY(ClientRows(a.Body, rows));
    QVERIFY(rows.size() >= 2);
    double last = 0.0;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        QCOMPARE(row.size(), fields);
        // The first field is the rank, counting from 1 in the order the rows come.
        QCOMPARE(row.at(0), QString::number(i + 1));
        QVERIFY(!row.at(1).isEmpty() && !row.at(2).isEmpty());
        if (order == 0) {
            QVERIFY2(QDate::fromString(row.at(14), QStringLiteral("yyyy-MM-dd")).isValid(), qPrintable(row.at(14)));
            continue;
        }
        bool ok = false;
        const double net = row.at(3).toDouble(&ok);
        QVERIFY(ok);
        // A zero net amount would count as -1 here. The fixture has no stock whose net is zero.
        QCOMPARE(net > 0 ? 1 : -1, order);
        if (i > 0)
            QVERIFY2(order > 0 ? net <= last : net >= last, qPrintable(row.join(u',')));
        last = net;
    }
    if (order == 0) {
        // The raw body still carries the time suffix that ClientRows strips. 2024-03-15 is the
        // fixture's latest valid date.
        QVERIFY(a.Body.contains("-03-15 00:00:00\""));
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows.at(i - 1).at(14) >= rows.at(i).at(14)); // newest first
    }
}

void TestGateway::holdingsContent()
{
    // Reads the shared gateway, so the expected rows follow from HoldingsFixture.
    QList<QStringList> changes, buying, selling;
    QVERIFY(ClientRows(Fetch(Go + "&a=ggcg&m=&r=").Body, changes));
    QVERIFY(ClientRows(Fetch(Go + "&a=ggcg&m=1&r=desc").Body, buying));
    QVERIFY(ClientRows(Fetch(Go + "&a=ggcg&m=1&r=asc").Body, selling));

    // The invalid date and the fractional share count are left out; one day keeps the file's order.
    QCOMPARE(changes.size(), 6);
    // Fields 1 to 14: code, name, person, shares, price, amount in units of 10000 (10000 shows
    // "1.00"), reason, ratio, holding after, kind, executive, position, relation and date. The
    // position "董事,总经理" holds a comma, so it must travel quoted to stay one field.
    QCOMPARE(changes.at(0).mid(1, 14),
             (QStringList{"600001", "甲科技", "张伟", "1000", "10.00", "1.00", "二级市场买卖", "0.0123", "50000", "A股",
                          "张伟", "董事,总经理", "本人", "2024-03-15"}));
    // A person starting with a quote must come back quoted with the quote doubled, so SplitFields
    // returns "小"明 intact.
    QCOMPARE(changes.at(1).mid(1, 4), (QStringList{"300003", "丙药业", "\"小\"明", "200"}));
    // Row 2 is 李娜's 600001 sale on 03-14. The braces in the reason reach the client, and -5000
    // shows as -0.50.
    QCOMPARE(changes.at(2).at(7), QStringLiteral("大宗交易{补充}"));
    QCOMPARE(changes.at(2).at(6), QStringLiteral("-0.50"));
    // Newest first gives 03-15, 03-15, 03-14, 03-13, 03-12, 03-10, so row 4 is the 688004 entry of
    // 03-12.
    QCOMPARE(changes.at(4).mid(1, 3), (QStringList{"688004", "丁材料", "赵六"}));
    QCOMPARE(changes.at(4).at(8), QString()); // no ratio and no holding after the change in the file
    QCOMPARE(changes.at(4).at(9), QString());

    // Net per stock: 600001 bought 1000 for 10000 and sold 400 for 5000.
    QCOMPARE(buying.size(), 2);
    // 1000 shares minus 400 leaves 600, and 10000 minus 5000 leaves 5000.00. 5000/600 gives 8.33.
    // Counting the 0.5-share entry would have given 600.5 shares and 5005, so rejected entries
    // take no part in the nets.
    QCOMPARE(buying.at(0).mid(1), (QStringList{"600001", "甲科技", "5000.00", "600", "12.34", "1.50", "8.33"}));
    // 300003 takes its name from the stocks list. A price of 20 shows "20.00" and a change of 0
    // shows "0.00". 4000/200 gives 20.00.
    QCOMPARE(buying.at(1).mid(1), (QStringList{"300003", "丙药业", "4000.00", "200", "20.00", "0.00", "20.00"}));
    QCOMPARE(selling.size(), 2);
    // 000002 nets 1000 for 9500 against -3000 for -27000, which gives -2000 shares and -17500.00.
    // -17500/-2000 gives 8.75.
    QCOMPARE(selling.at(0).mid(1), (QStringList{"000002", "乙银行", "-17500.00", "-2000", "8.80", "-2.25", "8.75"}));
    // A stock without a quote has no latest price or change.
    QCOMPARE(selling.at(1).mid(1), (QStringList{"688004", "丁材料", "-3000.00", "-100", "-", "-", "30.00"}));
}

// A gateway of its own over an empty folder, so Data/ggcg.json is missing at first. Each step
// rewrites the same file: missing, then cut JSON, then an empty list, then the full fixture. The
// order matters because every answer reflects the file's state at that moment.
void TestGateway::holdingsFileStates()
{
    QTemporaryDir root;
    TGateway gateway(root.path());
    QString error;
    QVERIFY2(gateway.Listen(0, error), qPrintable(error));
    const QString list = Go + "&a=ggcg&m=1&r=desc";
    const QString file = root.filePath(QStringLiteral("Data/ggcg.json"));

    // Passing the port sends the request to this local gateway, not to the shared one.
    TAnswer a = Fetch(list, "GET", {}, {}, {}, gateway.Port());
    QCOMPARE(a.Status, 503); // no data is a failure the client reports, not an empty success
    QVERIFY(a.Body.contains("missing"));

    QVERIFY(WriteFile(file, "{\"changes\": [ {\"code\": "));
    a = Fetch(list, "GET", {}, {}, {}, gateway.Port());
    QCOMPARE(a.Status, 503);
    QVERIFY(a.Body.contains("not valid"));

    QVERIFY(WriteFile(file, "{\"changes\": []}"));
    a = Fetch(list, "GET", {}, {}, {}, gateway.Port());
    QCOMPARE(a.Status, 200);
    // Exact bytes with no spaces. An empty list is a success, unlike a missing or broken file.
    QCOMPARE(a.Body, QByteArray("{\"data\":[]}"));

    // A rewritten file is read again.
    QVERIFY(WriteFile(file, HoldingsFixture()));
    // The same gateway, never restarted, now finds the two net buyers seen in holdingsContent.
    a = Fetch(list, "GET", {}, {}, {}, gateway.Port());
    QList<QStringList> rows;
    QVERIFY(ClientRows(a.Body, rows));
    QCOMPARE(rows.size(), 2);
}

void TestGateway::demoHoldings()
{
    // WriteDemo writes the demo's tables and Data/ggcg.json into the fixture's folder. LoadAll
    // then reloads the store, so CodeIndex and NameText know the demo's stocks.
    TFixture fx; // the demo's tables are read back through the store, from the fixture's folder
    TDemoOptions opt;
    opt.OutDir = fx.Dir();
    opt.End = QDate(2024, 3, 16);
    opt.Seed = 5;
    TDemoSummary summary;
    QString error;
    QVERIFY2(WriteDemo(opt, summary, error), qPrintable(error));
    Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);
    QVERIFY(summary.Holdings >= 200 && summary.Holdings <= 1000);

    TGateway gateway(fx.Dir());
    QVERIFY2(gateway.Listen(0, error), qPrintable(error));
    QList<QStringList> changes, buying, selling;
    QVERIFY(ClientRows(Fetch(Go + "&a=ggcg&m=&r=", "GET", {}, {}, {}, gateway.Port()).Body, changes));
    QVERIFY(ClientRows(Fetch(Go + "&a=ggcg&m=1&r=desc", "GET", {}, {}, {}, gateway.Port()).Body, buying));
    QVERIFY(ClientRows(Fetch(Go + "&a=ggcg&m=1&r=asc", "GET", {}, {}, {}, gateway.Port()).Body, selling));
    // The change list holds every demo entry, so none of them is rejected.
    QCOMPARE(changes.size(), summary.Holdings);
    QVERIFY(buying.size() >= 2 && selling.size() >= 2);

    const QDate last = IntToDate(summary.LastDate);
    int increases = 0, decreases = 0;
    QSet<QString> reasons, relations;
    for (const QStringList &row : std::as_const(changes)) {
        QCOMPARE(row.size(), 15);
        const int cId = Stock.CodeIndex(row.at(1));
        QVERIFY2(cId >= 0, qPrintable(row.at(1)));
        QCOMPARE(row.at(2), Stock.NameText(cId).trimmed());
        QVERIFY(row.at(3).size() >= 2 && row.at(3).at(0).unicode() > 0x7f); // a Chinese name
        bool ok = false;
        const qint64 shares = row.at(4).toLongLong(&ok);
        // Share counts are non-zero whole lots of 100.
        QVERIFY(ok && shares != 0 && shares % 100 == 0);
        (shares > 0 ? increases : decreases)++;
        const double price = row.at(5).toDouble(&ok);
        QVERIFY(ok && price > 0);
        // Field 6 is the amount in units of 10000. For example, 300 shares at 12.50 give 0.375,
        // and either rounding stays within 0.01.
        QVERIFY2(std::abs(row.at(6).toDouble() - double(shares) * price / 10000.0) <= 0.01, qPrintable(row.join(u',')));
        QVERIFY(row.at(9).toLongLong(&ok) >= 0 && ok); // never more sold than held
        QVERIFY(!row.at(11).isEmpty() && !row.at(12).isEmpty());
        const QDate date = QDate::fromString(row.at(14), QStringLiteral("yyyy-MM-dd"));
        // Dates are weekdays and never later than the demo's last date.
        QVERIFY(date.isValid() && date <= last && date.dayOfWeek() <= 5);
        reasons.insert(row.at(7));
        relations.insert(row.at(13));
    }
    QVERIFY(increases > 0 && decreases > 0);
    QVERIFY(reasons.contains(QStringLiteral("二级市场买卖")) && reasons.contains(QStringLiteral("股权激励")));
    QVERIFY(relations.contains(QStringLiteral("本人")) && relations.size() > 1);
    // Field 5 of a net row is the latest price. "-" would mean the stock has no quote.
    QVERIFY(buying.first().at(5) != u"-"); // the demo quotes every stock it lists

    // The same seed gives the same file.
    QTemporaryDir again;
    // A second folder with the same options and seed must give a byte-identical holdings file.
    opt.OutDir = again.path();
    QVERIFY(WriteDemo(opt, summary, error));
    QFile a(QDir(fx.Dir()).filePath(QStringLiteral("Data/ggcg.json"))), b(QDir(again.path()).filePath(QStringLiteral("Data/ggcg.json")));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
}

// The user field is percent-encoded UTF-8 with "+" for a space. The page must show it escaped, as
// "&lt;b&gt;张 三".
void TestGateway::signIn()
{
    const QString login = Go + "&a=login";
    const QByteArray form = "application/x-www-form-urlencoded";

    TAnswer a = Fetch(login, "POST", "action=login&user=%3Cb%3E%E5%BC%A0+%E4%B8%89&pass=secret", form);
    QCOMPARE(a.Status, 200);
    const QString page = QString::fromUtf8(a.Body);
    QVERIFY2(page.contains(QStringLiteral("&lt;b&gt;张 三")), qPrintable(page)); // the name is shown, never as markup
    QVERIFY(!page.contains(QStringLiteral("<b>张")));
    QVERIFY(page.contains(QStringLiteral("已登录")));
    QVERIFY(page.contains(QStringLiteral("<iframe")));
    // The cookie is the name=value before the first ';'.
    const QByteArray cookie = a.SetCookie.split(';').first();
    QVERIFY2(cookie.startsWith("MVSID=") && cookie.size() > 20, a.SetCookie.constData());

    a = Fetch(login, "GET", {}, {}, cookie);
    QCOMPARE(a.Status, 200);
    QVERIFY(QString::fromUtf8(a.Body).contains(QStringLiteral("已登录")));
    // A well-formed but unknown session id does not count as signed in.
    a = Fetch(login, "GET", {}, {}, "MVSID=0123456789abcdef");
    QVERIFY(!QString::fromUtf8(a.Body).contains(QStringLiteral("已登录")));

    // Sign-out answers with the form and a Set-Cookie with Max-Age=0. Sending the old cookie
    // afterwards shows the session also ended on the gateway.
    a = Fetch(login, "POST", "action=logout", form, cookie);
    QCOMPARE(a.Status, 200);
    QVERIFY(a.Body.contains("<form"));
    QVERIFY(a.SetCookie.contains("Max-Age=0"));
    a = Fetch(login, "GET", {}, {}, cookie);
    QVERIFY(!QString::fromUtf8(a.Body).contains(QStringLiteral("已登录")));

    // Refused sign-ins show the form again with the reason.
    a = Fetch(login, "POST", "user=abc&pass=", form);
    QCOMPARE(a.Status, 400);
    QVERIFY(a.Body.contains("<form") && QString::fromUtf8(a.Body).contains(QStringLiteral("请输入密码")));
    QVERIFY(a.SetCookie.isEmpty());
    // A 40-character user name and a user name holding a newline are both refused with 400.
    a = Fetch(login, "POST", "user=" + QByteArray(40, 'x') + "&pass=x", form);
    QCOMPARE(a.Status, 400);
    a = Fetch(login, "POST", "user=a%0Ab&pass=x", form);
    QCOMPARE(a.Status, 400);
    // Only form bodies are accepted: a JSON body gives 415, and a body one byte over MaxBody gives
    // 413.
    a = Fetch(login, "POST", "{\"user\":\"a\"}", "application/json");
    QCOMPARE(a.Status, 415);
    a = Fetch(login, "POST", QByteArray(TGateway::MaxBody + 1, 'a'), form);
    QCOMPARE(a.Status, 413);
}

void TestGateway::reportLinks()
{
    const TAnswer a = Fetch(Go + "&a=report");
    QCOMPARE(a.Status, 200);
    const QString page = QString::fromUtf8(a.Body);
    const qsizetype main = page.indexOf(QStringLiteral("id=\"maindiv\""));
    QVERIFY(main > 0);
    // The links checked are those from the maindiv marker up to the first inline script after it.
    const QString inside = page.mid(main, page.indexOf(QStringLiteral("<script>"), main) - main);

    // The client's link rule on every link of #maindiv, then its address rule on the converted address.
    static const QRegularExpression link(QStringLiteral("<a\\b([^>]*)>"));
    // The onclick value is unescaped from &amp; to &. A link without onclick yields "undefined",
    // which has no quotes and is left alone.
    static const QRegularExpression onclick(QStringLiteral("onclick=\"([^\"]*)\""));
    int converted = 0, leftAlone = 0;
    for (auto it = link.globalMatch(inside); it.hasNext();) {
        const QRegularExpressionMatch click = onclick.match(it.next().captured(1));
        const QString attr = click.hasMatch() ? click.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                                              : QStringLiteral("undefined");
        // openReport('#...') split on single quotes gives three parts, the middle one being the
        // argument. Only an argument starting with '#' is converted.
        const QStringList clk = attr.split(u'\'');
        if (clk.size() != 3 || !clk.at(1).startsWith(u'#')) {
            ++leftAlone;
            continue;
        }
        ++converted;
        // The client appends the hash to the Go address and splits on '#'. The hash then splits on
        // '&' into three items, whose second is the title pair and third the document address
        // pair.
        const QStringList hash = SplitList(Base() + "/MV/SDA/Go.asp?sn=lhb" + clk.at(1), u'#');
        QCOMPARE(hash.size(), 2);
        const QStringList items = SplitList(hash.at(1), u'&');
        QCOMPARE(items.size(), 3);
        const QStringList title = SplitList(items.at(1), u'='), document = SplitList(items.at(2), u'=');
        QCOMPARE(title.size(), 2);
        QCOMPARE(document.size(), 2);
        QVERIFY(!title.at(1).isEmpty());
        QVERIFY2(document.at(1).startsWith(Base() + "/MV/SDA/Report/"), qPrintable(document.at(1)));
        // Only the path of the converted address is fetched, from the shared gateway.
        const TAnswer doc = Fetch(QUrl(document.at(1)).path());
        QCOMPARE(doc.Status, 200);
        QVERIFY(QString::fromUtf8(doc.Body).contains(title.at(1))); // the document carries the link's title
    }
    QVERIFY(converted >= 3);
    QVERIFY(leftAlone >= 3); // filters, sorting and plain links are not the client's to convert
    // The usage link outside #maindiv has the convertible form but stays the page's own.
    QVERIFY(page.left(main).contains(QStringLiteral("openReport('#r&amp;t=")));
}

// Builds the default settings tree. The check runs only when the site address in msg.url shares
// host and port with url.go.
void TestGateway::siteAddressAnswers()
{
    // The client's message about missing files names the web site: on the gateway's host it is the
    // gateway's root, and it must answer with a page.
    TMVJson json;
    BuildDefaultTree(json);
    const QUrl site(json.S(QStringLiteral("msg.url")));
    const QUrl go(json.S(QStringLiteral("url.go")));
    if (site.host() != go.host() || site.port() != go.port())
        QSKIP("this build names a web site apart from the gateway");
    // An empty path is fetched as "/".
    const TAnswer a = Fetch(site.path(QUrl::FullyEncoded).isEmpty() ? QStringLiteral("/") : site.path(QUrl::FullyEncoded));
    QCOMPARE(a.Status, 200);
    QVERIFY(a.Type.startsWith("text/html"));
    // The missing-files message must end with the same site address.
    QVERIFY(json.S(QStringLiteral("msg.exist")).endsWith(site.toString()));
}

void TestGateway::listensOnLoopbackOnly()
{
    // The shared gateway is bound to 127.0.0.1.
    QCOMPARE(m_gateway->Address(), QHostAddress(QHostAddress::LocalHost));

    TGateway second(m_root.path());
    QString error;
    // A second gateway cannot take the same port, and its error names that port.
    QVERIFY(!second.Listen(m_gateway->Port(), error));
    QVERIFY2(error.contains(QString::number(m_gateway->Port())), qPrintable(error));
}

void TestGateway::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "usage:";
    QTest::newRow("option without value") << QStringList{"--port"} << 2 << "usage:";
    QTest::newRow("port not a number") << QStringList{"--port", "x1"} << 2 << "bad port";
    QTest::newRow("port too big") << QStringList{"--port", "70000"} << 2 << "bad port";
    QTest::newRow("root not a folder") << QStringList{"--root", "/nonexistent/folder"} << 2 << "not a folder";
    // IN_USE is replaced at run time by the shared gateway's port, which is already taken.
    QTest::newRow("port in use") << QStringList{"--port", "IN_USE"} << 1 << "cannot listen";
}

void TestGateway::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    const QString program = QStringLiteral(MV_BUILD_DIR "/tools/gateway/mv-gateway");
    // The program is looked up in the build folder, and the row is skipped when it is not built.
    if (!QFile::exists(program))
        QSKIP("mv-gateway is not built");
    args.replaceInStrings(QStringLiteral("IN_USE"), QString::number(m_gateway->Port()));
    QProcess p;
    p.start(program, args);
    QVERIFY(p.waitForFinished(60000)); // a guard against a hang, not a measurement
    // A normal exit makes the exit code a real code, not the result of a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(says), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestGateway)
#include "tst_gateway.moc"
