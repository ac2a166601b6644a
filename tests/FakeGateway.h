#pragma once
// A stand-in for the service gateway in tests of the download program: a loopback server whose
// answers the test writes byte for byte, so a manifest or a file can be wrong, cut short or stalled.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

// A complete HTTP answer; declared, when given, is the Content-Length announced instead of the body's.
inline QByteArray Http(int status, const QByteArray &body, qint64 declared = -1)
{
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + " X\r\nContent-Type: application/octet-stream\r\n"
         + "Content-Length: " + QByteArray::number(declared < 0 ? body.size() : declared)
         + "\r\nConnection: close\r\n\r\n" + body;
}

// A stand-in gateway that answers each request with the raw bytes Answer gives for its query and
// then closes the connection, so a body can be cut short or wrong; when Hold says so for a query, the
// connection stays open after those bytes, a transfer that stalls.
class TFakeGateway
{
public:
    std::function<QByteArray(const QUrlQuery &)> Answer;
    std::function<bool(const QUrlQuery &)> Hold;

    TFakeGateway()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                Serve(s);
        });
    }
    bool Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString UpdateUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=update").arg(m_server.serverPort());
    }

private:
    void Serve(QTcpSocket *s)
    {
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request, answered] {
            if (*answered)
                return;
            *request += s->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            *answered = true;
            const QByteArray target = request->left(request->indexOf("\r\n")).split(' ').value(1);
            const QUrlQuery query(QUrl(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(target)));
            s->write(Answer(query));
            if (!Hold || !Hold(query))
                s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    QTcpServer m_server;
};
