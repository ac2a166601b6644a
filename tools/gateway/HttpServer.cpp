#include "HttpConnection.h"
#include "HttpServer.h"

#include <QDateTime>

#include <algorithm>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Descriptors kept free for the files the gateway reads and for the system's own.
constexpr int SpareDescriptors = 32;
// A connection gives way to a new one only after it has been idle this long, so that one just
// accepted, whose request is still on its way, is not taken for an idle one.
constexpr qint64 MinIdleMs = 500;

// Descriptors the process may spend on connections: its limit less the spare.
int DescriptorBudget()
{
#ifdef Q_OS_UNIX
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        return int(qBound(qint64(8), qint64(rl.rlim_cur) - SpareDescriptors, qint64(1) << 20));
#endif
    return 1 << 20;
}

} // namespace

QByteArray THttpRequest::Value(const QByteArray &name) const
{
    for (const auto &h : Headers)
        if (h.first == name)
            return h.second;
    return QByteArray();
}

THttpServer::THttpServer(THandler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler))
{
    SetLimits(THttpLimits());
}

THttpServer::~THttpServer()
{
    for (THttpConnection *c : std::as_const(m_connections))
        c->disconnect();
    qDeleteAll(m_connections);
}

void THttpServer::SetLimits(const THttpLimits &limits)
{
    m_limits = limits;
    // Connections that still serve take at most half the descriptors; those closing after their last
    // answer (refused ones among them) the rest. At that total accepting pauses, so no accept can
    // fail for want of a descriptor (Qt would retry such an accept at once, again and again).
    const int budget = DescriptorBudget();
    m_maxConnections = qBound(1, limits.MaxConnections, qMax(4, budget / 2));
    m_maxTotal = qMin(budget, 2 * m_maxConnections + 8);
}

bool THttpServer::Listen(const QHostAddress &address, quint16 port, QString &error)
{
    auto *tcp = new QTcpServer(this);
    if (!tcp->listen(address, port)) {
        error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(tcp->errorString());
        delete tcp;
        return false;
    }
    delete m_tcp;
    m_tcp = tcp;
    m_tcp->setMaxPendingConnections(8); // accepted but not yet taken: few, as each holds a descriptor
    connect(m_tcp, &QTcpServer::newConnection, this, &THttpServer::Accept);
    // Out of descriptors (or another resource): accepting pauses and resumes shortly, rather than the
    // ready listening socket waking the loop again and again.
    connect(m_tcp, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        if (m_acceptFailed)
            return;
        m_acceptFailed = true;
        m_tcp->pauseAccepting();
        QTimer::singleShot(200, this, [this] {
            m_acceptFailed = false;
            Resume();
        });
    });
    return true;
}

QHostAddress THttpServer::Address() const
{
    return m_tcp ? m_tcp->serverAddress() : QHostAddress();
}

quint16 THttpServer::Port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

void THttpServer::Resume()
{
    if (m_acceptFailed || m_full || !m_tcp)
        return;
    m_tcp->resumeAccepting();
    QTimer::singleShot(0, this, &THttpServer::Accept); // those accepted before the pause
}

void THttpServer::Accept()
{
    for (;;) {
        if (m_connections.size() >= m_maxTotal) {
            if (!m_full) {
                m_full = true;
                m_tcp->pauseAccepting();
            }
            return;
        }
        QTcpSocket *socket = m_tcp->nextPendingConnection();
        if (!socket)
            return;
        auto *c = new THttpConnection(socket, this);
        const auto open = std::count_if(m_connections.cbegin(), m_connections.cend(),
                                        [](const THttpConnection *other) { return !other->Closing(); });
        if (open >= m_maxConnections) {
            // At the cap the connection idle longest gives way; with none idle the newcomer is refused.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            THttpConnection *oldest = nullptr;
            for (THttpConnection *other : std::as_const(m_connections))
                if (other->Idle() && now - other->IdleSince() >= qMin<qint64>(MinIdleMs, m_limits.IdleMs / 2)
                    && (!oldest || other->IdleSince() < oldest->IdleSince()))
                    oldest = other;
            if (!oldest) {
                m_connections.append(c);
                c->Refuse();
                continue;
            }
            oldest->GiveWay();
        }
        m_connections.append(c);
    }
}

void THttpServer::Forget(THttpConnection *c)
{
    m_connections.removeOne(c);
    if (m_full && m_connections.size() < m_maxTotal) {
        m_full = false;
        Resume();
    }
}

QByteArray THttpServer::Reason(int status)
{
    static const QHash<int, QByteArray> reasons{
        {100, "Continue"},
        {200, "OK"},
        {400, "Bad Request"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {411, "Length Required"},
        {413, "Request Entity Too Large"},
        {415, "Unsupported Media Type"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
        {505, "HTTP Version Not Supported"},
    };
    return reasons.value(status, "Unknown");
}
