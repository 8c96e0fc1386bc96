#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// An HTTP/1.1 server on 127.0.0.1, at a port chosen at run time, that answers each path as the test scripted it
// and keeps a log of the requests it was sent. Paths without a script get 404.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Sends the headers and half of the body, then nothing more, holding the connection open.
        bool stalls = false;
        QList<std::pair<QByteArray, QByteArray>> headers;

        static Answer ok(QByteArray body) { return {200, std::move(body), false, {}}; }
        static Answer withStatus(int status) { return {status, "unavailable", false, {}}; }
        static Answer stalled(QByteArray body) { return {200, std::move(body), true, {}}; }
    };

    struct Request {
        // Path and query, as sent.
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    // `server` may be a QSslServer already set up for TLS; a plain QTcpServer by default.
    explicit LoopbackServer(std::unique_ptr<QTcpServer> server = nullptr);
    ~LoopbackServer() override;

    quint16 port() const { return m_server->serverPort(); }
    QTcpServer& server() { return *m_server; }

    void answer(const QByteArray& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    // While held, requests are logged but answered only by release().
    void hold() { m_holding = true; }
    void release();

    const QList<Request>& requests() const { return m_requests; }
    QList<QByteArray> paths() const;
    void clearLog() { m_requests.clear(); }

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& path);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
    QList<Request> m_requests;
    bool m_holding = false;
};
