#pragma once
// A small HTTP/1.1 server on QTcpServer for the gateway, built to stay bounded whatever a client does:
// a request's head and body have size limits checked before anything is buffered (a body is refused
// by its Content-Length before it is read), a request must arrive within a deadline and an idle or
// stalled connection is closed, the number of connections is capped, and accept failures pause
// accepting instead of spinning. It keeps connections open per HTTP/1.1 (HTTP/1.0 and
// "Connection: close" close after the answer), answers pipelined requests in order and HEAD without
// a body, and streams large bodies as the client reads them.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QUrl>

#include <functional>

class QIODevice;
class QTcpServer;
class THttpConnection;

struct THttpRequest
{
    QByteArray Method;                            // as sent: "GET", "HEAD", "POST", ...
    QUrl Url;                                     // path and query of the request target
    int Minor = 1;                                // HTTP/1.<Minor>
    QList<QPair<QByteArray, QByteArray>> Headers; // names in lower case, values trimmed
    QByteArray Body;
    QHostAddress LocalAddress;
    quint16 LocalPort = 0;
    // The value of a header (lower-case name), the first when it is given more than once.
    QByteArray Value(const QByteArray &name) const;
};

struct THttpResponse
{
    int Status = 200;
    QByteArray Type;                              // Content-Type, written first
    QList<QPair<QByteArray, QByteArray>> Headers; // written after Content-Length, in this order
    QByteArray Body;
    QSharedPointer<QIODevice> Stream;             // when set, the body is StreamSize bytes read from it
    qint64 StreamSize = 0;
};

struct THttpLimits
{
    qint64 MaxBody = 64 * 1024;   // larger bodies get 413 before they are read
    int MaxHead = 16 * 1024;      // request line and headers; larger get 431
    int IdleMs = 5000;            // a connection with no request begun is closed
    int RequestMs = 10000;        // a request not complete this long after its first byte gets 408
    int StallMs = 10000;          // an answer of which the client takes nothing for this long is dropped
    int MaxConnections = 256;     // further ones take an idle connection's place or get 503
};

class THttpServer : public QObject
{
    Q_OBJECT
public:
    using THandler = std::function<THttpResponse(const THttpRequest &)>;

    explicit THttpServer(THandler handler, QObject *parent = nullptr);
    ~THttpServer() override;

    bool Listen(const QHostAddress &address, quint16 port, QString &error);
    QHostAddress Address() const;
    quint16 Port() const;

    void SetLimits(const THttpLimits &limits);
    const THttpLimits &Limits() const { return m_limits; }
    // The cap of serving connections in force: the configured one, lowered to fit the process's
    // descriptor limit.
    int MaxConnections() const { return m_maxConnections; }
    // Open connections, those closing after their last answer included.
    int Connections() const { return int(m_connections.size()); }

    static QByteArray Reason(int status);

private:
    friend class THttpConnection;
    void Accept();
    void Resume();
    void Forget(THttpConnection *c);
    THttpResponse Handle(const THttpRequest &request) { return m_handler(request); }

    THandler m_handler;
    THttpLimits m_limits;
    int m_maxConnections = 0; // connections that serve
    int m_maxTotal = 0;       // with those closing
    QTcpServer *m_tcp = nullptr;
    QList<THttpConnection *> m_connections;
    bool m_acceptFailed = false; // accepting paused after a failure, for a moment
    bool m_full = false;         // accepting paused at the total
};
