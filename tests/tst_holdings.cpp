// The holdings response reader and the HTTP GET, the latter against servers on 127.0.0.1 started here.
#include "data/Stock.h"
#include "kit/Grid.h"
#include "net/Holdings.h"
#include "net/Http.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QTest>

namespace {

// A server on a free local port that answers every request with one canned response, or stays silent.
class TOneShotServer : public QObject
{
public:
    // An empty response makes the server silent: it still records each request but never writes
    // back, which the timeout test relies on.
    explicit TOneShotServer(QByteArray response = QByteArray()) : m_response(std::move(response))
    {
        // Port 0 lets the system pick a free port; Url and Port read the chosen one back, so tests
        // never depend on a fixed port.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // them all.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Counts every accepted socket, including any second connection a client opens to
                // retry.
                ++Connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s]() {
                    // A request may arrive in pieces, so bytes are buffered per socket until the
                    // blank line that ends the headers shows up; a GET carries no body, so that
                    // line ends the request.
                    m_pending[s] += s->readAll();
                    if (!m_pending[s].contains("\r\n\r\n"))
                        return;
                    // The request is stored before any answer, so even a silent server shows what
                    // it was sent; take also clears the buffer for a later request on the same
                    // socket.
                    Requests << m_pending.take(s);
                    if (m_response.isEmpty())
                        return; // silent: the connection stays open and nothing comes back
                    s->write(m_response);
                    // Closing after the write marks the end of a body that has no Content-Length,
                    // which the "without length" cases need.
                    s->disconnectFromHost();
                });
            }
        });
    }
    // The default path makes the URL look like a list request; callers pass a path with a query to
    // check the request line.
    QString Url(const QString &path = QStringLiteral("/list")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 Port() const { return m_server.serverPort(); }
    void Close() { m_server.close(); }

    // The raw header bytes of each complete request, in arrival order; httpHeaders reads them
    // back.
    QList<QByteArray> Requests;
    int Connections = 0;

private:
    QTcpServer m_server;
    QByteArray m_response;
    // Keyed by socket pointer so that partial requests on different connections do not mix.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// A server that answers with its headers at once and then drips the body, one byte per interval.
class TDripServer : public QObject
{
public:
    // Body size in bytes and the gap between bytes in milliseconds; 100 bytes every 300 ms would
    // take 30 s to finish.
    TDripServer(int bodySize, int intervalMs) : m_size(bodySize)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_timer.setInterval(intervalMs);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s]() {
                    // Only the first complete request is served: once m_socket is set, later
                    // connections get nothing.
                    if (!s->readAll().contains("\r\n\r\n") || m_socket)
                        return;
                    m_socket = s;
                    // The headers promise the full length at once, so the client keeps waiting for
                    // body bytes that come one per tick.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(m_size)
                             + "\r\n\r\n");
                    m_timer.start();
                });
        });
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            // Writes stop once the promised length is reached or the client has dropped the
            // connection, so Sent shows how far the body got before the client gave up.
            if (m_socket && Sent < m_size && m_socket->state() == QAbstractSocket::ConnectedState) {
                m_socket->write("x");
                ++Sent;
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/list").arg(m_server.serverPort()); }
    // Body bytes written so far; the drip test checks it lies strictly between a few bytes and the
    // full size.
    int Sent = 0;

private:
    QTcpServer m_server;
    QTimer m_timer;
    // The single connection being fed; null until the first request arrives.
    QTcpSocket *m_socket = nullptr;
    int m_size;
};

// Builds a complete HTTP/1.1 answer that closes the connection. For example, Response("200 OK",
// "ok") declares Content-Length: 2, while withLength false leaves the close as the only end of the
// body.
QByteArray Response(const QByteArray &statusLine, const QByteArray &body, bool withLength = true)
{
    QByteArray r = "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

// The data rows of a grid, each as its cells over all columns joined by "|".
QStringList Rows(const TStringGrid &g)
{
    // Row 0 holds the captions and is skipped. Empty cells leave nothing between bars, so an
    // untouched eight-column row reads "|||||||".
    QStringList rows;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c)
            cells << g.Cell(c, r);
        rows << cells.join(u'|');
    }
    return rows;
}

TStringGrid RankingGrid()
{
    // A fresh ranking grid whose header row holds the captions; the expected rows in the tests all
    // have eight cells.
    TStringGrid g;
    ClearGrid(g, 8, 0);
    g.SetRowText(0, HoldingsRankingCaptions());
    return g;
}

} // namespace

// THoldingsFill is used as a data column type, which QTest::addColumn and QFETCH need registered.
Q_DECLARE_METATYPE(THoldingsFill)

class TestHoldings : public QObject
{
    Q_OBJECT

private slots:
    void url_data();
    void url();
    void splitFields_data();
    void splitFields();
    void fill_data();
    void fill();
    void refetchReplacesEveryCell();
    void rowLimit();

    void httpStatus_data();
    void httpStatus();
    void httpSilentServerTimesOut();
    void httpConnectionRefused();
    void httpRefusedAddresses_data();
    void httpRefusedAddresses();
    void httpSizeGuard_data();
    void httpSizeGuard();
    void httpDeclaredLengthOverDefaultGuard();
    void httpDecodesGbk();
    void httpByteOrderMark_data();
    void httpByteOrderMark();
    void httpDripHasADeadline();
    void httpHeaders();
};

// HoldingsUrl fills each "%s" in turn, first with m and then with r. Other percent escapes such as
// "%20" and "%d" stay as they are, inserted text is not scanned again, and with only one
// placeholder r is dropped.
void TestHoldings::url_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("url");
    const QString go = QStringLiteral("http://h/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=%s");
    QTest::newRow("change list") << go << QString() << QString() << QStringLiteral("http://h/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=&r=");
    QTest::newRow("buy ranking") << go << QStringLiteral("1") << QStringLiteral("desc")
                                 << QStringLiteral("http://h/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=1&r=desc");
    QTest::newRow("other escapes untouched") << QStringLiteral("http://h/a%20b?m=%s&r=%s&x=%d") << QStringLiteral("1")
                                             << QStringLiteral("asc") << QStringLiteral("http://h/a%20b?m=1&r=asc&x=%d");
    QTest::newRow("inserted text not rescanned") << go << QStringLiteral("%s") << QStringLiteral("2")
                                                 << QStringLiteral("http://h/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=2");
    QTest::newRow("one placeholder") << QStringLiteral("http://h/?m=%s") << QStringLiteral("1") << QStringLiteral("asc")
                                     << QStringLiteral("http://h/?m=1");
}

void TestHoldings::url()
{
    QFETCH(QString, tmpl);
    QFETCH(QString, m);
    QFETCH(QString, r);
    QFETCH(QString, url);
    QCOMPARE(HoldingsUrl(tmpl, m, r), url);
}

// Fields split on commas, and quotes group text. In "\"ab\"cd,e" the quotes only delimit, so the
// text after the closing quote joins the field, giving "abcd". An unterminated quote takes in the
// rest, commas included. Empty text gives no fields at all, not one empty field.
void TestHoldings::splitFields_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("two commas in a row") << QStringLiteral("1,600000,X,,5")
                                         << QStringList{"1", "600000", "X", "", "5"};
    QTest::newRow("quoted comma") << QStringLiteral("a,\"b,c\",d") << QStringList{"a", "b,c", "d"};
    QTest::newRow("doubled quote") << QStringLiteral("\"say \"\"hi\"\"\",x") << QStringList{"say \"hi\"", "x"};
    QTest::newRow("blanks are kept") << QStringLiteral(" a b , c") << QStringList{" a b ", " c"};
    QTest::newRow("trailing comma") << QStringLiteral("a,") << QStringList{"a", ""};
    QTest::newRow("leading comma") << QStringLiteral(",a") << QStringList{"", "a"};
    QTest::newRow("empty text") << QString() << QStringList{};
    QTest::newRow("quote inside a field") << QStringLiteral("ab\"c,d") << QStringList{"ab\"c", "d"};
    QTest::newRow("text after closing quote") << QStringLiteral("\"ab\"cd,e") << QStringList{"abcd", "e"};
    QTest::newRow("unterminated quote") << QStringLiteral("\"abc,d") << QStringList{"abc,d"};
}

void TestHoldings::splitFields()
{
    QFETCH(QString, row);
    QFETCH(QStringList, fields);
    QCOMPARE(SplitHoldingsFields(row), fields);
}

// The object is found inside surrounding text, such as a byte order mark or a callback wrapper. An
// empty field is shown as a single space ("X| |5"), while columns the row never reaches stay
// empty. Fields past the eighth are dropped, and a " 00:00:00" time is cut from a date. The
// failing cases show that the first "}" ends the object, so a nested object or a "}" inside a row
// leaves broken JSON. A grid that is only Empty or Failed keeps its old contents.
void TestHoldings::fill_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<THoldingsFill>("result");
    QTest::addColumn<QStringList>("rows");
    const QStringList untouched{"|||||||"};
    QTest::newRow("text around the object")
        << QString(QChar(0xFEFF)) + QStringLiteral("callback({\"data\":[\"1,600000,X\"]});\r\n") << THoldingsFill::Filled
        << QStringList{"1|600000|X|||||"};
    QTest::newRow("two commas in a row") << QStringLiteral("{\"data\":[\"1,600000,X,,5\"]}") << THoldingsFill::Filled
                                         << QStringList{"1|600000|X| |5|||"};
    QTest::newRow("surplus fields dropped") << QStringLiteral("{\"data\":[\"1,2,3,4,5,6,7,8,9,10\"]}")
                                            << THoldingsFill::Filled << QStringList{"1|2|3|4|5|6|7|8"};
    QTest::newRow("midnight removed, other times kept")
        << QStringLiteral("{\"data\":[\"1,2015-03-02 00:00:00,2015-03-02 09:30:00\"]}") << THoldingsFill::Filled
        << QStringList{"1|2015-03-02|2015-03-02 09:30:00|||||"};
    QTest::newRow("quoted field with a comma") << QStringLiteral("{\"data\":[\"1,\\\"A,B\\\",x\"]}")
                                               << THoldingsFill::Filled << QStringList{"1|A,B|x|||||"};
    QTest::newRow("escapes and Chinese") << QStringLiteral("{\"data\":[\"1,\\u6d66\\u53d1,银行\"]}")
                                         << THoldingsFill::Filled << QStringList{"1|浦发|银行|||||"};
    QTest::newRow("rows in order, other members ignored")
        << QStringLiteral("{\"total\":2,\"data\":[\"b\",\"a\"],\"msg\":\"ok\"}") << THoldingsFill::Filled
        << QStringList{"b|||||||", "a|||||||"};
    QTest::newRow("non-text element") << QStringLiteral("{\"data\":[42,true]}") << THoldingsFill::Filled
                                      << QStringList{"42|||||||", "true|||||||"};
    QTest::newRow("empty data array") << QStringLiteral("{\"data\":[]}") << THoldingsFill::Empty << untouched;
    QTest::newRow("no data member") << QStringLiteral("{\"rows\":[\"1,2\"]}") << THoldingsFill::Empty << untouched;
    QTest::newRow("data not an array") << QStringLiteral("{\"data\":\"1,2\"}") << THoldingsFill::Empty << untouched;
    QTest::newRow("empty text") << QString() << THoldingsFill::Failed << untouched;
    QTest::newRow("no brace") << QStringLiteral("Service Unavailable") << THoldingsFill::Failed << untouched;
    QTest::newRow("closing brace first") << QStringLiteral("}{\"data\":[\"1\"]}") << THoldingsFill::Failed << untouched;
    QTest::newRow("nested object cut short") << QStringLiteral("{\"meta\":{\"n\":1},\"data\":[\"1\"]}")
                                             << THoldingsFill::Failed << untouched;
    QTest::newRow("brace inside a row cut short") << QStringLiteral("{\"data\":[\"a}b\"]}") << THoldingsFill::Failed
                                                  << untouched;
    QTest::newRow("malformed") << QStringLiteral("{\"data\":[\"1\",]}") << THoldingsFill::Failed << untouched;
    QTest::newRow("deeply nested row") << QStringLiteral("{\"data\":") + QString(100000, u'[') + QString(100000, u']')
                                              + QStringLiteral("}")
                                       << THoldingsFill::Failed << untouched;
}

// Each case starts from a fresh grid, and the caption row is compared after the fill as well.
void TestHoldings::fill()
{
    QFETCH(QString, response);
    QFETCH(THoldingsFill, result);
    QFETCH(QStringList, rows);
    TStringGrid g = RankingGrid();
    QCOMPARE(FillHoldings(response, g), result);
    QCOMPARE(Rows(g), rows);
    QCOMPARE(g.RowText(0), HoldingsRankingCaptions()); // the header row is never written
}

// The first fill writes two rows and the second writes one, so row 2 must be cleared and not
// merely hidden by the row count.
void TestHoldings::refetchReplacesEveryCell()
{
    // A list fetched again (it had fewer than two rows) shows the new response only, column for column.
    TStringGrid g = RankingGrid();
    QCOMPARE(FillHoldings(QStringLiteral("{\"data\":[\"1,600000,A,100,200\",\"2,000001,B\"]}"), g), THoldingsFill::Filled);
    QCOMPARE(FillHoldings(QStringLiteral("{\"data\":[\"1,600036,C\"]}"), g), THoldingsFill::Filled);
    QCOMPARE(Rows(g), QStringList{"1|600036|C|||||"});
    // Growing the row count again shows the dropped row as blank, which proves its cells were
    // wiped.
    g.SetRowCount(3); // a row that went away does not come back with the row count
    QCOMPARE(Rows(g).last(), QStringLiteral("|||||||"));
    // Nothing to fill keeps what the grid holds.
    QCOMPARE(FillHoldings(QStringLiteral("{\"data\":[]}"), g), THoldingsFill::Empty);
    QCOMPARE(Rows(g).first(), QStringLiteral("1|600036|C|||||"));
}

// The third argument caps the rows. Three rows fit and give four grid rows with the header. Four
// rows fail as a whole and leave the previous fill in place.
void TestHoldings::rowLimit()
{
    TStringGrid g = RankingGrid();
    QCOMPARE(FillHoldings(QStringLiteral("{\"data\":[\"1\",\"2\",\"3\"]}"), g, 3), THoldingsFill::Filled);
    QCOMPARE(g.RowCount(), 4);
    QCOMPARE(FillHoldings(QStringLiteral("{\"data\":[\"1\",\"2\",\"3\",\"4\"]}"), g, 3), THoldingsFill::Failed);
    QCOMPARE(g.RowCount(), 4);
}

// Only a 200 answer returns its body, and the 401 and 407 answers do too. Other error codes return
// empty text even when they carry a list. So do a body shorter than its declared length and an
// answer that is not HTTP at all.
void TestHoldings::httpStatus_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("body");
    QTest::newRow("200") << Response("200 OK", "{\"data\":[]}") << QStringLiteral("{\"data\":[]}");
    QTest::newRow("200 without length") << Response("200 OK", "plain", false) << QStringLiteral("plain");
    QTest::newRow("500") << Response("500 Internal Server Error", "{\"data\":[\"1\"]}") << QString();
    QTest::newRow("404") << Response("404 Not Found", "{\"data\":[\"1\"]}") << QString();
    QTest::newRow("400") << Response("400 Bad Request", "{\"data\":[\"1\"]}") << QString();
    QTest::newRow("401 gives its body") << Response("401 Unauthorized", "{\"login\":1}") << QStringLiteral("{\"login\":1}");
    QTest::newRow("407 gives its body") << Response("407 Proxy Authentication Required", "{\"proxy\":1}")
                                        << QStringLiteral("{\"proxy\":1}");
    QTest::newRow("body cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"da")
                                    << QString();
    QTest::newRow("not HTTP") << QByteArray("hello\r\n") << QString();
}

// The third argument is the timeout, in seconds going by the drip test.
void TestHoldings::httpStatus()
{
    QFETCH(QByteArray, response);
    QFETCH(QString, body);
    TOneShotServer server(response);
    const QString got = HttpGet(server.Url(), QString(), 5);
    QCOMPARE(got, body);
    QVERIFY(!server.Requests.isEmpty()); // the client may retry a broken answer
}

// A silent server shows exactly one request, so a timed-out request is not sent again.
void TestHoldings::httpSilentServerTimesOut()
{
    TOneShotServer server; // accepts, reads the request and never answers
    QCOMPARE(HttpGet(server.Url(), QString(), 1), QString());
    QCOMPARE(server.Requests.size(), 1);
}

void TestHoldings::httpConnectionRefused()
{
    // The URL is taken while the port is still open, and Close then frees it, so the connect is
    // refused instead of hanging.
    TOneShotServer server;
    const QString url = server.Url();
    server.Close();
    QCOMPARE(HttpGet(url, QString(), 5), QString());
}

// Each address returns empty text. A cookie with CR LF is refused rather than sent, since it would
// split into a second header line.
void TestHoldings::httpRefusedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("cookie");
    QTest::newRow("empty address") << QString() << QString();
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.1/list") << QString();
    QTest::newRow("file address") << QStringLiteral("file:///etc/hostname") << QString();
    QTest::newRow("cookie with a line break") << QStringLiteral("http://127.0.0.1:1/") << QStringLiteral("a=1\r\nX-Evil: 1");
}

void TestHoldings::httpRefusedAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, cookie);
    QCOMPARE(HttpGet(url, cookie, 1), QString());
}

// The fourth argument limits the body to 99 bytes. A 100-byte body is refused whether it is
// declared by Content-Length, read until close or sent with a 401, while exactly 99 bytes are
// kept, so the limit is inclusive.
void TestHoldings::httpSizeGuard_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("kept");
    const QByteArray body(100, 'x');
    QTest::newRow("declared length over the guard") << Response("200 OK", body) << false;
    QTest::newRow("undeclared body over the guard") << Response("200 OK", body, false) << false;
    QTest::newRow("401 body over the guard") << Response("401 Unauthorized", body) << false;
    QTest::newRow("body at the guard") << Response("200 OK", body.left(99)) << true;
}

void TestHoldings::httpSizeGuard()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, kept);
    TOneShotServer server(response);
    const QString got = HttpGet(server.Url(), QString(), 5, 99);
    QCOMPARE(got.isEmpty(), !kept);
}

void TestHoldings::httpDeclaredLengthOverDefaultGuard()
{
    // A body announced as larger than 64 MB is abandoned once the headers arrive.
    TOneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(HttpMaxBody + 1) + "\r\n\r\n{\"data\":[]}");
    QCOMPARE(HttpGet(server.Url(), QString(), 5), QString());
}

void TestHoldings::httpDecodesGbk()
{
    const QString text = QStringLiteral("{\"data\":[\"1,600000,浦发银行,张三\"]}");
    // Checking that the GBK bytes differ from UTF-8 proves HttpGet decodes as GBK, since a UTF-8
    // decode could not give the Chinese text back.
    const QByteArray gbk = ToGbk(text);
    QVERIFY(gbk != text.toUtf8());
    TOneShotServer server(Response("200 OK", gbk));
    QCOMPARE(HttpGet(server.Url(), QString(), 5), text);
}

void TestHoldings::httpByteOrderMark_data()
{
    // The three bytes EF BB BF are dropped only at the very start, before the GBK decode. A mark
    // alone leaves empty text, and the same bytes after "{}" are decoded as GBK along with the
    // rest.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    const QByteArray list = ToGbk(QStringLiteral("{\"data\":[\"1,600000,浦发银行\"]}"));
    QTest::newRow("UTF-8 mark before the object") << QByteArray("\xEF\xBB\xBF") + list << QStringLiteral("{\"data\":[\"1,600000,浦发银行\"]}");
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("mark bytes inside the text stay") << QByteArray("{}\xEF\xBB\xBF") << FromGbk(QByteArray("{}\xEF\xBB\xBF"));
}

void TestHoldings::httpByteOrderMark()
{
    // The mark arrives as bytes, as a server sends it: read as GBK it would pair with the "{".
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    TOneShotServer server(Response("200 OK", body));
    const QString got = HttpGet(server.Url(), QString(), 5);
    QCOMPARE(got, text);
    // Only the case that carries a list goes on to FillHoldings, to show that the stripped text
    // parses into the expected row.
    if (text.contains(QStringLiteral("data"))) {
        TStringGrid g = RankingGrid();
        QCOMPARE(FillHoldings(got, g), THoldingsFill::Filled);
        QCOMPARE(Rows(g), QStringList{"1|600000|浦发银行|||||"});
    }
}

void TestHoldings::httpDripHasADeadline()
{
    // A byte every 0.3 s never trips the 1 s inactivity timeout; the whole body would take 30 s. The
    // request gives up after four times the timeout and reports a failure.
    TDripServer server(100, 300);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(HttpGet(server.Url(), QString(), 1), QString());
    // 15 s is far under the 30 s the full drip would take, and leaves slack over the four-second
    // deadline; the elapsed time is printed if the check fails.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(server.Sent > 3); // the body was moving all the time
    QVERIFY(server.Sent < 100);
}

// Two requests go to one server: one with a cookie and a query path, one without.
void TestHoldings::httpHeaders()
{
    TOneShotServer server(Response("200 OK", "ok"));
    QCOMPARE(HttpGet(server.Url(QStringLiteral("/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=1&r=desc")),
                     QStringLiteral("ASPSESSIONID=abc; user=1"), 5),
             QStringLiteral("ok"));
    QCOMPARE(HttpGet(server.Url(), QString(), 5), QStringLiteral("ok"));
    QCOMPARE(server.Requests.size(), 2);

    const QByteArray withCookie = server.Requests.at(0);
    // The path and query go into the request line unchanged.
    QVERIFY2(withCookie.startsWith("GET /MV/SDA/Go.asp?sn=lhb&a=ggcg&m=1&r=desc HTTP/1.1\r\n"), withCookie.constData());
    QVERIFY2(withCookie.contains("\r\nPragma: no-cache\r\n"), withCookie.constData());
    // The cookie string is sent verbatim as a single Cookie header.
    QVERIFY2(withCookie.contains("\r\nCookie: ASPSESSIONID=abc; user=1\r\n"), withCookie.constData());

    const QByteArray without = server.Requests.at(1);
    QVERIFY2(without.contains("\r\nPragma: no-cache\r\n"), without.constData());
    // The header name is matched in lower case, so no cookie header of any spelling is sent when
    // the cookie is empty.
    QVERIFY2(!without.toLower().contains("\r\ncookie:"), without.constData());
}

// Runs the tests under a QCoreApplication without a GUI. The moc include that follows supplies the
// slots of TestHoldings.
QTEST_GUILESS_MAIN(TestHoldings)
#include "tst_holdings.moc"
