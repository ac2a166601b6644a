// The gateway's HTTP transport under clients that misbehave, each made by the test itself and bounded
// in time: bodies refused by their announced size, heads without end, idle, slow and stalled
// connections, the connection cap, a process out of descriptors that must not spin, HTTP/1.0 and
// "Connection: close", HEAD, pipelining; and the update offer: linked folders neither listed nor
// served, the manifest built once and again when the folders change.
#include "Gateway.h"
#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QByteArray Go = "/MV/SDA/Go.asp?sn=lhb";
const QString ShDay = QStringLiteral("Data/国内股票-上证证券/day");
const QString SzDay = QStringLiteral("Data/国内股票-深证证券/day");

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A client on a raw connection: what it sends is exactly what the test writes, and what arrives is
// kept whole, with whether the server closed the connection.
class TRawClient
{
public:
    explicit TRawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { In += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] { Closed = true; });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket, [this] { Closed = true; });
    }
    bool Connected() { return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000); }
    void Send(const QByteArray &bytes) { m_socket.write(bytes); }
    // Waits (serving the in-process gateway meanwhile) until cond holds or ms have passed.
    bool WaitFor(const std::function<bool()> &cond, int ms) { return QTest::qWaitFor(cond, ms); }
    bool WaitClosed(int ms) { return WaitFor([this] { return Closed; }, ms); }
    // The number of complete answers received so far (each head with its Content-Length of body).
    int Answers(bool head = false) const
    {
        int n = 0;
        qsizetype at = 0;
        for (;;) {
            const qsizetype end = In.indexOf("\r\n\r\n", at);
            if (end < 0)
                return n;
            const QByteArray headText = In.mid(at, end - at);
            const qsizetype cl = headText.indexOf("Content-Length: ");
            const qint64 length = head || cl < 0 ? 0 : headText.mid(cl + 16, headText.indexOf("\r\n", cl) - cl - 16).toLongLong();
            if (In.size() < end + 4 + length)
                return n;
            at = end + 4 + length;
            ++n;
        }
    }
    QByteArray StatusLine() const { return In.left(In.indexOf("\r\n")); }

    QByteArray In;
    bool Closed = false;

private:
    QTcpSocket m_socket;
};

QByteArray Get(const QByteArray &target, const QByteArray &extra = QByteArray(), const QByteArray &version = "HTTP/1.1")
{
    return "GET " + target + " " + version + "\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// CPU seconds a process has used, from /proc.
double CpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

class TestGatewayHttp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bodyRefusedBeforeReading_data();
    void bodyRefusedBeforeReading();
    void idleConnectionClosed();
    void slowRequestTimesOut();
    void stalledReaderDropped();
    void connectionCap();
    void noSpinOutOfDescriptors();
    void connectionRules_data();
    void connectionRules();
    void headAnswered_data();
    void headAnswered();
    void linkedFoldersNotOffered();
    void manifestBuiltOnceAndOnChange();

private:
    TUpdateManifest Manifest();
    void SetLimits(const std::function<void(THttpLimits &)> &change);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TGateway> m_gateway;
    QByteArray m_publicKey, m_secretKey;
};

void TestGatewayHttp::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(WriteFile(m_root->filePath(QStringLiteral("Data/ggcg.json")), "{\"changes\":[]}"));
    QVERIFY(WriteFile(m_root->filePath(QStringLiteral("Data/code.dat")), "code table"));
    QVERIFY(WriteFile(m_root->filePath(SzDay + "/000001.day"), QByteArray(320, 'b')));
    m_gateway = std::make_unique<TGateway>(m_root->path());
    QVERIFY(UpdateSignature::MakeKeyPair(m_publicKey, m_secretKey));
    m_gateway->SetSigningKey(m_secretKey);
    QString error;
    QVERIFY2(m_gateway->Listen(0, error), qPrintable(error));
}

void TestGatewayHttp::cleanup()
{
    m_gateway.reset();
    m_root.reset();
}

void TestGatewayHttp::SetLimits(const std::function<void(THttpLimits &)> &change)
{
    THttpLimits l = m_gateway->Http().Limits();
    change(l);
    m_gateway->Http().SetLimits(l);
}

TUpdateManifest TestGatewayHttp::Manifest()
{
    TRawClient c(m_gateway->Port());
    c.Send(Get(Go + "&a=update", "Connection: close\r\n"));
    c.WaitClosed(10000);
    TUpdateManifest m;
    QByteArray bytes;
    QString error;
    const QByteArray body = c.In.mid(c.In.indexOf("\r\n\r\n") + 4);
    if (!c.In.startsWith("HTTP/1.1 200") || !UpdateSignature::Open(body, m_publicKey, bytes, error)
        || !ParseManifest(bytes, m, error))
        qWarning() << "no manifest:" << c.StatusLine() << error;
    return m;
}

void TestGatewayHttp::bodyRefusedBeforeReading_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");

    const QByteArray post = "POST " + Go + "&a=login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    QTest::newRow("ten gigabytes announced") << post + "Content-Length: 10737418240\r\n\r\n" << QByteArray("413");
    QTest::newRow("one byte over the limit") << post + "Content-Length: 65537\r\n\r\n" << QByteArray("413");
    QTest::newRow("a length beyond any number") << post + "Content-Length: 99999999999999999999999\r\n\r\n" << QByteArray("400");
    QTest::newRow("a length that is no number") << post + "Content-Length: 12abc\r\n\r\n" << QByteArray("400");
    QTest::newRow("two lengths") << post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef" << QByteArray("400");
    QTest::newRow("chunked body") << post + "Transfer-Encoding: chunked\r\n\r\n" << QByteArray("501");
    QTest::newRow("head without end") << QByteArray("GET / HTTP/1.1\r\nX-Long: ") + QByteArray(200000, 'a') << QByteArray("431");
    QTest::newRow("request line without end") << QByteArray(200000, 'G') << QByteArray("431");
    QTest::newRow("other protocol") << QByteArray("GET / HTTP/2.0\r\n\r\n") << QByteArray("505");
    QTest::newRow("no protocol") << QByteArray("GET /\r\n\r\n") << QByteArray("400");
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n") << QByteArray("400");
}

void TestGatewayHttp::bodyRefusedBeforeReading()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    // The answer comes at once, without the announced body ever being sent, and the connection closes.
    TRawClient c(m_gateway->Port());
    QVERIFY(c.Connected());
    c.Send(request);
    QVERIFY2(c.WaitFor([&] { return c.Answers() == 1; }, 5000), c.In.left(200).constData());
    QVERIFY2(c.StatusLine().startsWith("HTTP/1.1 " + status), c.StatusLine().constData());
    QVERIFY(c.In.contains("Connection: close\r\n"));
    QVERIFY(c.WaitClosed(5000));
}

void TestGatewayHttp::idleConnectionClosed()
{
    SetLimits([](THttpLimits &l) { l.IdleMs = 300; });
    TRawClient quiet(m_gateway->Port());
    QVERIFY(quiet.Connected());
    QVERIFY(quiet.WaitClosed(5000)); // nothing asked: closed after the idle time
    QVERIFY(quiet.In.isEmpty());

    // Idle again after an answer on a kept connection: closed the same way.
    TRawClient kept(m_gateway->Port());
    kept.Send(Get(Go + "&a=help"));
    QVERIFY(kept.WaitFor([&] { return kept.Answers() == 1; }, 5000));
    QVERIFY(!kept.In.contains("Connection: close"));
    QVERIFY(kept.WaitClosed(5000));
    QTRY_COMPARE_WITH_TIMEOUT(m_gateway->Http().Connections(), 0, 5000);
}

void TestGatewayHttp::slowRequestTimesOut()
{
    // A head sent a byte at a time never completes: the request's deadline is not renewed by each byte.
    SetLimits([](THttpLimits &l) { l.RequestMs = 800; });
    TRawClient slow(m_gateway->Port());
    QVERIFY(slow.Connected());
    slow.Send("GET / HTTP/1.1\r\n");
    QElapsedTimer clock;
    clock.start();
    while (!slow.Closed && clock.elapsed() < 10000) {
        slow.Send("X");
        slow.WaitFor([] { return false; }, 100);
    }
    QVERIFY2(slow.Closed, "the slow request was never ended");
    QVERIFY2(slow.StatusLine().startsWith("HTTP/1.1 408"), slow.StatusLine().constData());
}

void TestGatewayHttp::stalledReaderDropped()
{
    // An answer of 32 MB that the client does not read: the server does not keep it queued for ever.
    SetLimits([](THttpLimits &l) { l.StallMs = 500; });
    QVERIFY(WriteFile(m_root->filePath(QStringLiteral("Data/lhb.dat")), QByteArray(32 * 1024 * 1024, 'x')));
    QTcpSocket s;
    s.setReadBufferSize(4096); // this client takes almost nothing
    s.connectToHost(QHostAddress::LocalHost, m_gateway->Port());
    QVERIFY(QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }, 5000));
    s.write(Get(Go + "&a=update&f=Data%2Flhb.dat"));
    QVERIFY(QTest::qWaitFor([&] { return m_gateway->Http().Connections() == 1; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return m_gateway->Http().Connections() == 0; }, 10000));
}

void TestGatewayHttp::connectionCap()
{
    SetLimits([](THttpLimits &l) { l.MaxConnections = 4; });
    QCOMPARE(m_gateway->Http().MaxConnections(), 4);
    std::vector<std::unique_ptr<TRawClient>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<TRawClient>(m_gateway->Port()));
        QVERIFY(idle.back()->Connected());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_gateway->Http().Connections(), 4, 5000);
    // A connection just accepted is not taken for an idle one; after a while it is.
    QTest::qWait(700);
    // At the cap a new client is served: the connection idle longest gives way.
    TRawClient fifth(m_gateway->Port());
    fifth.Send(Get(Go + "&a=help", "Connection: close\r\n"));
    QVERIFY(fifth.WaitClosed(5000));
    QVERIFY2(fifth.StatusLine().startsWith("HTTP/1.1 200"), fifth.StatusLine().constData());
    QVERIFY(idle.front()->WaitClosed(5000));
    QVERIFY(m_gateway->Http().Connections() <= 4);

    // With every connection in the middle of a request none gives way: the newcomer gets 503.
    for (auto &c : idle)
        c->Send("GET / HTTP/1.1\r\n");
    idle.front() = std::make_unique<TRawClient>(m_gateway->Port());
    idle.front()->Send("GET / HTTP/1.1\r\n");
    QTest::qWait(200);
    TRawClient refused(m_gateway->Port());
    QVERIFY(refused.WaitClosed(5000));
    QVERIFY2(refused.StatusLine().startsWith("HTTP/1.1 503"), refused.StatusLine().constData());
}

void TestGatewayHttp::noSpinOutOfDescriptors()
{
    // mv-gateway with 40 descriptors and 80 clients holding connections: it must neither spin nor stop
    // serving once they are gone.
    const QString program = QStringLiteral(MV_BUILD_DIR "/tools/gateway/mv-gateway");
    if (!QFile::exists(program))
        QSKIP("mv-gateway is not built");
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess gateway;
    gateway.setChildProcessModifier([] {
        const rlimit rl{40, 40};
        setrlimit(RLIMIT_NOFILE, &rl);
    });
    gateway.start(program, {QStringLiteral("--port"), QString::number(port), QStringLiteral("--root"), m_root->path()});
    QVERIFY(gateway.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] {
        TRawClient c(port);
        return c.Connected();
    }, 10000));
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < 80; ++i) {
        clients.push_back(std::make_unique<TRawClient>(port));
        clients.back()->Send("GET / HTTP/1.1\r\n"); // begun, never finished
    }
    QTest::qWait(500);
    const double before = CpuSeconds(gateway.processId());
    QTest::qWait(2000);
    const double used = CpuSeconds(gateway.processId()) - before;
    QVERIFY2(before >= 0 && used < 0.25, qPrintable(QStringLiteral("%1 CPU seconds in 2 s").arg(used)));
    clients.clear();
    // Once the clients are gone (which the gateway learns a moment later), requests are served again.
    QByteArray status;
    QElapsedTimer clock;
    clock.start();
    while (!status.startsWith("HTTP/1.1 200") && clock.elapsed() < 15000) {
        TRawClient after(port);
        after.Send(Get(Go + "&a=help", "Connection: close\r\n"));
        after.WaitClosed(5000);
        status = after.StatusLine();
    }
    QVERIFY2(status.startsWith("HTTP/1.1 200"), status.constData());
    gateway.kill();
    gateway.waitForFinished();
}

void TestGatewayHttp::connectionRules_data()
{
    QTest::addColumn<QByteArray>("requests");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("says"); // a header every answer carries

    const QByteArray help = Go + "&a=help";
    QTest::newRow("HTTP/1.0") << Get(help, {}, "HTTP/1.0") << 1 << true << QByteArray("Connection: close");
    QTest::newRow("HTTP/1.0 keep-alive") << Get(help, "Connection: keep-alive\r\n", "HTTP/1.0") << 1 << false
                                         << QByteArray("Connection: keep-alive");
    QTest::newRow("HTTP/1.1 close") << Get(help, "Connection: close\r\n") << 1 << true << QByteArray("Connection: close");
    QTest::newRow("HTTP/1.1 kept") << Get(help) << 1 << false << QByteArray("Content-Length:");
    QTest::newRow("pipelined, closed by the last") << Get(help) + Get("/nothing") + Get(help, "Connection: close\r\n")
                                                   << 3 << true << QByteArray("Content-Length:");
    QTest::newRow("blank lines before a request") << "\r\n\r\n" + Get(help, "Connection: close\r\n") << 1 << true
                                                  << QByteArray("Connection: close");
}

void TestGatewayHttp::connectionRules()
{
    QFETCH(QByteArray, requests);
    QFETCH(int, answers);
    QFETCH(bool, closes);
    QFETCH(QByteArray, says);
    SetLimits([](THttpLimits &l) { l.IdleMs = 3000; });
    TRawClient c(m_gateway->Port());
    c.Send(requests);
    QVERIFY(c.WaitFor([&] { return c.Answers() == answers; }, 5000));
    QCOMPARE(c.In.count(says), answers);
    QCOMPARE(c.In.count("HTTP/1.1 200 OK"), answers - (requests.contains("/nothing") ? 1 : 0));
    QCOMPARE(c.WaitClosed(1000), closes);
    if (!closes) {
        c.Send(Get(Go + "&a=help", "Connection: close\r\n"));
        QVERIFY(c.WaitClosed(5000));
        QCOMPARE(c.Answers(), answers + 1);
    }
}

void TestGatewayHttp::headAnswered_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("help") << Go + "&a=help";
    QTest::newRow("login") << Go + "&a=login";
    QTest::newRow("holdings") << Go + "&a=ggcg&m=&r=";
    QTest::newRow("site") << QByteArray("/");
    QTest::newRow("manifest") << Go + "&a=update";
    QTest::newRow("update file") << Go + "&a=update&f=Data%2Fcode.dat";
    QTest::newRow("missing") << QByteArray("/nothing");
}

void TestGatewayHttp::headAnswered()
{
    QFETCH(QByteArray, target);
    TRawClient get(m_gateway->Port());
    get.Send(Get(target, "Connection: close\r\n"));
    QVERIFY(get.WaitClosed(5000));
    // HEAD, followed on the same connection by a GET: the HEAD answer has no body, so the next answer
    // follows its head directly.
    TRawClient head(m_gateway->Port());
    head.Send("HEAD " + target + " HTTP/1.1\r\nHost: x\r\n\r\n" + Get("/nothing", "Connection: close\r\n"));
    QVERIFY(head.WaitClosed(5000));
    const QByteArray getHead = get.In.left(get.In.indexOf("\r\n\r\n"));
    const QByteArray headHead = head.In.left(head.In.indexOf("\r\n\r\n"));
    QCOMPARE(headHead, QByteArray(getHead).replace("Connection: close\r\n", "").replace("\r\nConnection: close", ""));
    QVERIFY2(head.In.mid(headHead.size() + 4).startsWith("HTTP/1.1 404"), head.In.constData());
}

void TestGatewayHttp::linkedFoldersNotOffered()
{
    // Folders and files linked from inside the root to outside it.
    QTemporaryDir outside;
    QVERIFY(WriteFile(outside.filePath(QStringLiteral("day/600001.day")), "outside bars"));
    QVERIFY(WriteFile(outside.filePath(QStringLiteral("Update/Client")), "outside program"));
    QVERIFY(WriteFile(outside.filePath(QStringLiteral("yyb.dat")), "outside seats"));
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("Data/国内股票-上证证券"))));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("day")), m_root->filePath(ShDay)));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Update")), m_root->filePath(QStringLiteral("Update"))));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("yyb.dat")), m_root->filePath(QStringLiteral("Data/yyb.dat"))));
    const TUpdateManifest m = Manifest();
    QStringList listed;
    for (const TUpdateEntry &e : m.Files)
        listed << e.Path;
    QCOMPARE(listed, (QStringList{QStringLiteral("Data/code.dat"), SzDay + "/000001.day"}));
    QVERIFY(m.Programs.isEmpty());
    for (const QByteArray &f : {QByteArray("Data/国内股票-上证证券/day/600001.day"), QByteArray("Update/Client"),
                                QByteArray("Data/yyb.dat")}) {
        TRawClient c(m_gateway->Port());
        c.Send(Get(Go + "&a=update&f=" + QUrl::toPercentEncoding(QString::fromUtf8(f)), "Connection: close\r\n"));
        QVERIFY(c.WaitClosed(5000));
        QVERIFY2(c.StatusLine().startsWith("HTTP/1.1 404"), f.constData());
    }

    // A linked data folder: nothing under it is offered.
    QTemporaryDir root2;
    QVERIFY(WriteFile(outside.filePath(QStringLiteral("Data/code.dat")), "outside codes"));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Data")), root2.filePath(QStringLiteral("Data"))));
    TGateway gateway(root2.path());
    gateway.SetSigningKey(m_secretKey);
    QString error;
    QVERIFY(gateway.Listen(0, error));
    TRawClient c(gateway.Port());
    c.Send(Get(Go + "&a=update", "Connection: close\r\n"));
    QVERIFY(c.WaitClosed(5000));
    QVERIFY2(c.StatusLine().startsWith("HTTP/1.1 404"), c.StatusLine().constData()); // nothing to offer
}

void TestGatewayHttp::manifestBuiltOnceAndOnChange()
{
    const auto sha = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); };
    const auto entry = [](const TUpdateManifest &m, const QString &path) {
        for (const TUpdateEntry &e : m.Files)
            if (e.Path == path)
                return e;
        return TUpdateEntry();
    };
    const QString bar = SzDay + "/000001.day";
    TUpdateManifest m = Manifest();
    QCOMPARE(m_gateway->Update().Builds(), 1);
    const qint64 first = m.Time;
    m = Manifest();
    m = Manifest();
    QCOMPARE(m_gateway->Update().Builds(), 1); // nothing changed: served from the cache
    QCOMPARE(m.Time, first);

    // A file rewritten in place, with its size kept: the next manifest has its new checksum.
    {
        QFile f(m_root->filePath(bar));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.write(QByteArray(320, 'c')) == 320);
    }
    m = Manifest();
    QCOMPARE(m_gateway->Update().Builds(), 2);
    QCOMPARE(entry(m, bar).Sha256, sha(QByteArray(320, 'c')));
    QVERIFY(m.Time > first);

    // A new bar folder and file, then a removed file.
    QVERIFY(WriteFile(m_root->filePath(ShDay + "/600001.day"), "new bars"));
    m = Manifest();
    QCOMPARE(entry(m, ShDay + "/600001.day").Sha256, sha("new bars"));
    QVERIFY(QFile::remove(m_root->filePath(QStringLiteral("Data/code.dat"))));
    m = Manifest();
    QVERIFY(entry(m, QStringLiteral("Data/code.dat")).Path.isEmpty());
    const int builds = m_gateway->Update().Builds();
    const qint64 time = m.Time;

    // A change that leaves the offer as it was (the holdings file beside the tables) keeps its time.
    QVERIFY(WriteFile(m_root->filePath(QStringLiteral("Data/ggcg.json")), "{\"changes\":[ ]}"));
    m = Manifest();
    QCOMPARE(m_gateway->Update().Builds(), builds + 1);
    QCOMPARE(m.Time, time);
}

QTEST_GUILESS_MAIN(TestGatewayHttp)
#include "tst_gatewayhttp.moc"
