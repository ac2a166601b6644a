#include "HttpConnection.h"

#include <QDateTime>
#include <QIODevice>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

constexpr qint64 WriteAhead = 256 * 1024; // bytes queued on the socket before more are read
constexpr qint64 Piece = 64 * 1024;
constexpr int MaxHeaders = 100;
// After its last answer a closing connection reads and drops what the client still sends, for a short
// while and up to a bound, so that the client receives the answer instead of a reset.
constexpr int LingerMs = 2000;
constexpr qint64 LingerBytes = 1024 * 1024;

bool HasToken(const QByteArray &value, const char *token)
{
    const QList<QByteArray> parts = value.split(',');
    for (const QByteArray &p : parts)
        if (p.trimmed().toLower() == token)
            return true;
    return false;
}

bool IsToken(const QByteArray &s)
{
    if (s.isEmpty())
        return false;
    for (const char c : s)
        if (c <= 32 || c >= 127 || QByteArray("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    return true;
}

} // namespace

THttpConnection::THttpConnection(QTcpSocket *socket, THttpServer *server)
    : QObject(server), m_socket(socket), m_server(server)
{
    m_socket->setParent(this);
    // Qt stops reading from the system once this much waits unread: a client that sends while its
    // answer is written is held back by TCP, not by memory here.
    m_socket->setReadBufferSize(64 * 1024);
    // Answers are written whole; waiting for the client's acknowledgement of the head before the
    // body goes out (Nagle's rule meeting delayed acknowledgements) would add tens of milliseconds.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &THttpConnection::Timeout);
    connect(m_socket, &QTcpSocket::readyRead, this, &THttpConnection::Read);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &THttpConnection::Pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &THttpConnection::Drop);
    m_idleSince = QDateTime::currentMSecsSinceEpoch();
    Arm(m_server->Limits().IdleMs);
}

THttpConnection::~THttpConnection()
{
    m_socket->disconnect(this);
}

void THttpConnection::Arm(int ms)
{
    m_timer.start(ms);
}

void THttpConnection::Drop()
{
    if (m_gone)
        return;
    m_gone = true;
    m_timer.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    m_server->Forget(this);
    deleteLater();
}

bool THttpConnection::Idle() const
{
    return m_state == TState::Idle && m_in.isEmpty() && m_socket->bytesAvailable() == 0 && !m_gone;
}

void THttpConnection::GiveWay()
{
    m_state = TState::Closing;
    m_socket->disconnectFromHost();
    Arm(m_server->Limits().StallMs);
}

void THttpConnection::Refuse()
{
    m_state = TState::Head; // no longer idle, so it is not chosen to give way
    Fail(503, QStringLiteral("503 too many connections"));
}

void THttpConnection::Timeout()
{
    switch (m_state) {
    case TState::Head:
    case TState::Body:
        Fail(408, QStringLiteral("408 the request did not arrive in time"));
        return;
    default:
        Drop(); // idle, or an answer the client does not take
        return;
    }
}

void THttpConnection::Read()
{
    if (m_state == TState::Closing && m_lingering) {
        m_dropped += m_socket->skip(LingerBytes);
        if (m_dropped > LingerBytes)
            Drop();
        return;
    }
    if (m_state == TState::Answering || m_state == TState::Closing || m_gone)
        return; // read again once the answer is out
    const THttpLimits &l = m_server->Limits();
    const qint64 room = l.MaxHead + l.MaxBody + 4 - m_in.size();
    if (room > 0)
        m_in += m_socket->read(room);
    Parse();
}

void THttpConnection::Parse()
{
    const THttpLimits &l = m_server->Limits();
    for (;;) {
        if (m_gone || m_state == TState::Answering || m_state == TState::Closing)
            return;
        if (m_state == TState::Idle) {
            // Blank lines before a request line are allowed and skipped.
            qsizetype skip = 0;
            while (skip < m_in.size() && (m_in.at(skip) == '\r' || m_in.at(skip) == '\n'))
                ++skip;
            m_in.remove(0, skip);
            if (m_in.isEmpty())
                return;
            m_state = TState::Head;
            Arm(l.RequestMs); // a deadline for the whole request, not renewed by each byte
        }
        if (m_state == TState::Head) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0 ? m_in.size() > l.MaxHead : end + 4 > l.MaxHead)
                return Fail(431, QStringLiteral("431 the request head is larger than %1 bytes").arg(l.MaxHead));
            if (end < 0)
                return;
            const QByteArray head = m_in.left(end);
            m_in.remove(0, end + 4);
            if (!ParseHead(head))
                return;
            if (m_bodyLeft == 0) {
                Dispatch();
                continue;
            }
            m_state = TState::Body;
        }
        if (m_state == TState::Body) {
            const qint64 take = qMin<qint64>(m_bodyLeft, m_in.size());
            m_request.Body += m_in.left(take);
            m_in.remove(0, take);
            m_bodyLeft -= take;
            if (m_bodyLeft > 0)
                return;
            Dispatch();
        }
    }
}

bool THttpConnection::ParseHead(const QByteArray &head)
{
    m_request = THttpRequest();
    m_request.LocalAddress = m_socket->localAddress();
    m_request.LocalPort = m_socket->localPort();
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !IsToken(first.at(0)) || !first.at(2).startsWith("HTTP/")) {
        Fail(400, QStringLiteral("400 malformed request line"));
        return false;
    }
    const QByteArray version = first.at(2);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        Fail(505, QStringLiteral("505 only HTTP/1.0 and HTTP/1.1 are spoken here"));
        return false;
    }
    m_request.Method = first.at(0);
    m_request.Minor = version == "HTTP/1.1" ? 1 : 0;
    QByteArray target = first.at(1);
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl absolute = QUrl::fromEncoded(target);
        target = absolute.path(QUrl::FullyEncoded).toLatin1();
        if (absolute.hasQuery())
            target += '?' + absolute.query(QUrl::FullyEncoded).toLatin1();
    }
    if (!target.startsWith('/')) {
        Fail(400, QStringLiteral("400 the request target is not a path"));
        return false;
    }
    m_request.Url = QUrl::fromEncoded(target);
    if (lines.size() - 1 > MaxHeaders) {
        Fail(431, QStringLiteral("431 more than %1 header fields").arg(MaxHeaders));
        return false;
    }
    QByteArray length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // A folded line (starting with a blank) or a name with blanks is refused, as RFC 9112 asks.
        if (colon <= 0 || !IsToken(line.left(colon))) {
            Fail(400, QStringLiteral("400 malformed header field"));
            return false;
        }
        const QByteArray name = line.left(colon).toLower(), value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            if (!length.isEmpty() && length != value) {
                Fail(400, QStringLiteral("400 conflicting Content-Length fields"));
                return false;
            }
            length = value;
        }
        m_request.Headers.append({name, value});
    }
    m_keep = m_request.Minor == 1 ? !HasToken(m_request.Value("connection"), "close")
                                  : HasToken(m_request.Value("connection"), "keep-alive");
    if (!m_request.Value("transfer-encoding").isEmpty()) {
        Fail(501, QStringLiteral("501 request bodies are taken with a Content-Length only"));
        return false;
    }
    m_bodyLeft = 0;
    if (!length.isEmpty()) {
        bool ok = length.size() <= 18;
        for (const char c : length)
            ok = ok && c >= '0' && c <= '9';
        if (!ok) {
            Fail(400, QStringLiteral("400 malformed Content-Length"));
            return false;
        }
        m_bodyLeft = length.toLongLong();
    }
    // Refused by its announced size, before a byte of it is read.
    if (m_bodyLeft > m_server->Limits().MaxBody) {
        Fail(413, QStringLiteral("413 request body too large"));
        return false;
    }
    if (m_bodyLeft > 0 && m_request.Minor == 1 && HasToken(m_request.Value("expect"), "100-continue"))
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void THttpConnection::Dispatch()
{
    const bool head = m_request.Method == "HEAD";
    const THttpResponse r = m_server->Handle(m_request);
    if (!m_gone)
        Answer(r, !head, m_keep);
}

void THttpConnection::Fail(int status, const QString &text)
{
    THttpResponse r;
    r.Status = status;
    r.Type = "text/plain; charset=utf-8";
    r.Body = (text + u'\n').toUtf8();
    r.Headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    m_in.clear();
    Answer(r, true, false); // after a refused request the stream cannot be trusted: close
}

void THttpConnection::Answer(const THttpResponse &r, bool withBody, bool keep)
{
    m_keep = keep;
    const qint64 size = r.Stream ? r.StreamSize : r.Body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.Status) + ' ' + THttpServer::Reason(r.Status) + "\r\n";
    if (!r.Type.isEmpty())
        head += "Content-Type: " + r.Type + "\r\n";
    head += "Content-Length: " + QByteArray::number(size) + "\r\n";
    for (const auto &h : r.Headers)
        head += h.first + ": " + h.second + "\r\n";
    if (!keep)
        head += "Connection: close\r\n";
    else if (m_request.Minor == 0)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    m_state = TState::Answering;
    m_socket->write(head);
    m_answer = THttpResponse();
    if (withBody) {
        m_answer = r;
        m_outAt = 0;
        m_streamLeft = r.Stream ? r.StreamSize : 0;
    }
    Arm(m_server->Limits().StallMs);
    Pump();
}

void THttpConnection::Linger()
{
    if (m_lingering || m_socket->bytesToWrite() > 0)
        return;
    m_lingering = true;
    // The answer is out: no more is sent, and what arrives is read and dropped until the client closes.
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(m_socket->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
#endif
    Arm(LingerMs);
    Read();
}

void THttpConnection::Pump()
{
    if (m_state == TState::Closing && !m_gone) {
        Linger();
        return;
    }
    if (m_gone || m_state != TState::Answering)
        return;
    Arm(m_server->Limits().StallMs); // the client takes bytes: not stalled
    while (m_socket->bytesToWrite() < WriteAhead) {
        QByteArray piece;
        if (m_answer.Stream) {
            if (m_streamLeft == 0)
                break;
            piece = m_answer.Stream->read(qMin(Piece, m_streamLeft));
            if (piece.isEmpty()) {
                Drop(); // the file shrank or failed: the promised length cannot be kept
                return;
            }
            m_streamLeft -= piece.size();
        } else {
            if (m_outAt >= m_answer.Body.size())
                break;
            piece = m_answer.Body.mid(m_outAt, Piece);
            m_outAt += piece.size();
        }
        m_socket->write(piece);
    }
    const bool done = m_answer.Stream ? m_streamLeft == 0 : m_outAt >= m_answer.Body.size();
    if (done)
        Finished();
}

void THttpConnection::Finished()
{
    m_answer = THttpResponse();
    m_request = THttpRequest();
    if (!m_keep) {
        m_state = TState::Closing;
        Arm(m_server->Limits().StallMs);
        Linger(); // now, or once what is queued is written
        return;
    }
    m_state = TState::Idle;
    m_idleSince = QDateTime::currentMSecsSinceEpoch();
    Arm(m_server->Limits().IdleMs);
    // A pipelined request may be waiting already.
    if (!m_in.isEmpty() || m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &THttpConnection::Read, Qt::QueuedConnection);
}
