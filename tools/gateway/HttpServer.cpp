#include "HttpConnection.h"
#include "HttpServer.h"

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

int CapToDescriptors(int wanted)
{
#ifdef Q_OS_UNIX
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        return int(qMin(qint64(wanted), qMax(qint64(4), qint64(rl.rlim_cur) - SpareDescriptors)));
#endif
    return wanted;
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
    m_maxConnections = CapToDescriptors(qMax(1, limits.MaxConnections));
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
    connect(m_tcp, &QTcpServer::newConnection, this, &THttpServer::Accept);
    // Out of descriptors (or another resource): accepting pauses and resumes shortly, rather than the
    // ready listening socket waking the loop again and again.
    connect(m_tcp, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        if (m_paused)
            return;
        m_paused = true;
        m_tcp->pauseAccepting();
        QTimer::singleShot(200, this, [this] {
            m_paused = false;
            m_tcp->resumeAccepting();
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

void THttpServer::Accept()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        auto *c = new THttpConnection(socket, this);
        if (m_connections.size() >= m_maxConnections) {
            // At the cap the connection idle longest gives way; with none idle the newcomer is refused.
            THttpConnection *oldest = nullptr;
            for (THttpConnection *other : std::as_const(m_connections))
                if (other->Idle() && (!oldest || other->IdleSince() < oldest->IdleSince()))
                    oldest = other;
            if (!oldest) {
                m_connections.append(c);
                c->Refuse();
                continue;
            }
            oldest->Drop();
        }
        m_connections.append(c);
    }
}

void THttpServer::Forget(THttpConnection *c)
{
    m_connections.removeOne(c);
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
