#pragma once
// The service gateway: answers the client's addresses under /MV/SDA/Go.asp?sn=lhb, chosen by the
// a= query item (login, report, ggcg, help, update), plus the style sheet, the passport notice,
// the report documents and jQuery that those pages load. It listens on 127.0.0.1 only.

#include "GatewayHoldings.h"
#include "GatewayPassport.h"
#include "GatewayUpdate.h"
#include "HttpServer.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QUrl>

class TGateway : public QObject
{
    Q_OBJECT

public:
    static const QString DefaultJquery; // Debian's libjs-jquery
    static constexpr qsizetype MaxBody = 64 * 1024;

    struct TReply
    {
        TReply() = default;
        TReply(int status, QByteArray type, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers = {})
            : Status(status), Type(std::move(type)), Body(std::move(body)), Headers(std::move(headers))
        {
        }
        int Status = 200;
        QByteArray Type;
        QByteArray Body;
        QList<QPair<QByteArray, QByteArray>> Headers;
        QSharedPointer<QIODevice> Stream; // a body read from an open file instead of Body
        qint64 StreamSize = 0;
        void Add(const QByteArray &name, const QByteArray &value) { Headers.append(qMakePair(name, value)); }
    };

    // rootDir holds Data/ggcg.json, the holdings data file, and the data set and program copies
    // (Update/Client, Update/Download) that the update route offers.
    explicit TGateway(const QString &rootDir, QObject *parent = nullptr);

    // Listens on 127.0.0.1 at port (0 picks a free one); false with the system's reason otherwise.
    bool Listen(quint16 port, QString &error);
    quint16 Port() const { return m_http.Port(); }
    QHostAddress Address() const { return m_http.Address(); }
    // The HTTP transport, whose limits tests and the command line may change.
    THttpServer &Http() { return m_http; }
    void SetJqueryFile(const QString &path) { m_jqueryFile = path; }
    QString HoldingsFile() const;
    // The secret key the update manifest is signed with; without one the manifest route answers 503.
    void SetSigningKey(const QByteArray &secretKey) { m_update.SetSigningKey(secretKey); }
    const TGatewayUpdate &Update() const { return m_update; }

    // The answer to one request; base is "http://host:port" of the gateway as the client reached it.
    // HEAD is answered as GET (the transport leaves the body out).
    TReply Reply(const QByteArray &method, const QUrl &url, const QByteArray &cookie, const QByteArray &contentType,
                 const QByteArray &body, const QString &base);

private:
    THttpResponse Handle(const THttpRequest &request);
    TReply Go(const QByteArray &method, const QUrl &url, const QByteArray &cookie, const QByteArray &contentType,
              const QByteArray &body, const QString &base);
    TReply Login(const QByteArray &method, const QByteArray &cookie, const QByteArray &contentType,
                 const QByteArray &body);
    TReply Ggcg(const QString &m, const QString &r);
    TReply Static(const QString &path);
    TReply UpdateManifest();
    TReply UpdateFile(const QString &path);
    bool LoadHoldings(QString &error);

    QString m_root;
    QString m_jqueryFile;
    THttpServer m_http;
    TGatewayPassport m_passport;
    TGatewayHoldings m_holdings;
    TGatewayUpdate m_update;
    bool m_holdingsLoaded = false;
    QByteArray m_holdingsBodies[3]; // the answers of the three lists, made on first use
    QDateTime m_holdingsTime;
    qint64 m_holdingsSize = -1;
};
