/*
 * Plays scripted HTTP answers over real sockets. A new connection goes from accept to readFrom,
 * which gathers bytes per socket until the blank line that ends the headers and logs the request.
 * It then answers through respond or, while holding, parks the request until release. The log
 * therefore also has requests still waiting for an answer. Accepting and reading are driven by the
 * event loop, so a test has to spin it before a request shows up.
 */
#include "tests/services/LoopbackServer.h"

#include <QHostAddress>
#include <QUrl>

LoopbackServer::LoopbackServer(std::unique_ptr<QTcpServer> server)
    : m_server(server ? std::move(server) : std::make_unique<QTcpServer>())
{
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::accept);
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackServer::~LoopbackServer()
{
    // Stalled connections end with the server rather than linger in the client's pool.
    for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>())
        socket->abort();
}

void LoopbackServer::release()
{
    m_holding = false;
    // Moved out first, so the loop walks a local list that nothing else can change.
    auto held = std::exchange(m_held, {});
    for (auto& [socket, path] : held) {
        // Null when the socket was deleted while its answer was held.
        if (socket)
            respond(socket, path);
    }
}

QList<QByteArray> LoopbackServer::paths() const
{
    QList<QByteArray> paths;
    for (const Request& request : m_requests)
        paths.append(QUrl::fromEncoded(request.target).path().toUtf8());
    return paths;
}

void LoopbackServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(m_server.get());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected, and no later signal need announce
        // them.
        readFrom(socket);
    }
}

void LoopbackServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    qsizetype end = buffer.indexOf("\r\n\r\n");
    // Headers can come in pieces; the part so far waits in the buffer for the next readyRead.
    if (end < 0)
        return;
    QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 4);
    QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
    Request request {requestLine.value(1), {}};
    for (const QByteArray& line : lines) {
        qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_requests.append(request);
    QByteArray path = QUrl::fromEncoded(request.target).path().toUtf8();
    if (m_holding)
        m_held.append({socket, path});
    else
        respond(socket, path);
}

void LoopbackServer::respond(QTcpSocket* socket, const QByteArray& path)
{
    Answer answer = m_answers.value(path, Answer {404, "not found", false, {}});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n"
        + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    if (!answer.stalls)
        head += "Connection: close\r\n";
    socket->write(head + "\r\n");
    if (answer.stalls) {
        // A 1000-byte body is announced as 1000 but sent as 500, so the client keeps waiting.
        socket->write(answer.body.left(answer.body.size() / 2));
        return;
    }
    socket->write(answer.body);
    socket->disconnectFromHost();
}
