#pragma once
// One client connection of THttpServer: reads requests within the server's limits, answers them in
// order and keeps or closes the connection by the HTTP/1.1 rules.

#include "HttpServer.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

class THttpConnection : public QObject
{
    Q_OBJECT
public:
    THttpConnection(QTcpSocket *socket, THttpServer *server);
    ~THttpConnection() override;

    // Waiting for a request, with no byte of one received: such a connection may give way to a new one.
    bool Idle() const;
    // Closing after its last answer: it no longer takes a place under the cap.
    bool Closing() const { return m_state == TState::Closing || m_gone; }
    qint64 IdleSince() const { return m_idleSince; }
    // Answers 503 and closes: the server is at its connection cap.
    void Refuse();
    // Closes an idle connection to make room for another: a plain close, which an HTTP client that
    // keeps connections expects at any time between requests.
    void GiveWay();
    // Drops the connection at once.
    void Drop();

private:
    enum class TState { Idle, Head, Body, Answering, Closing };

    void Read();
    void Parse();
    bool ParseHead(const QByteArray &head);
    void Dispatch();
    void Answer(const THttpResponse &r, bool withBody, bool keep);
    void Fail(int status, const QString &text);
    void Pump();
    void Finished();
    void Linger();
    void Timeout();
    void Arm(int ms);

    QTcpSocket *m_socket;
    THttpServer *m_server;
    QTimer m_timer;
    TState m_state = TState::Idle;
    qint64 m_idleSince = 0;
    QByteArray m_in;
    THttpRequest m_request;
    qint64 m_bodyLeft = 0;
    bool m_keep = true;
    // The answer being written: the rest of Body from m_outAt, or m_streamLeft bytes of the stream.
    THttpResponse m_answer;
    qint64 m_outAt = 0;
    qint64 m_streamLeft = 0;
    bool m_gone = false;
    bool m_lingering = false;
    qint64 m_dropped = 0;
};
