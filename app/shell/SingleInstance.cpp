#include "shell/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int connectTimeoutMs = 1000;
// Longer than any message we accept: a peer sending more is cut off.
constexpr qint64 maxMessageBytes = 64;

const QByteArray openWindowLine = "open-window\n";
const QByteArray toggleQuickCalculatorLine = "toggle-quick-calculator\n";

QString defaultDirectory()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent)
    , m_directory(directory.isEmpty() ? defaultDirectory() : std::move(directory))
    , m_socketPath(QDir(m_directory).filePath(QStringLiteral("numbrook.socket")))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    QDir().mkpath(m_directory);
    m_lock = std::make_unique<QLockFile>(QDir(m_directory).filePath(QStringLiteral("numbrook.lock")));
    // A lock left by a crashed copy is detected by its dead process id and taken over.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // Holding the lock makes any socket file left behind ours to remove.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Still the only copy; later launches just cannot reach us.
        m_server.reset();
        return true;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        }
    });
    return true;
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes)
            socket->abort();
        return;
    }
    QByteArray line = socket->readLine(maxMessageBytes);
    socket->disconnectFromServer();
    if (auto message = decode(line))
        emit messageReceived(*message);
}

bool SingleInstance::send(Message message) const
{
    QLocalSocket socket;
    // The second copy is about to exit; a short blocking exchange before any window exists is fine.
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(encode(message));
    bool written = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

std::optional<SingleInstance::Message> SingleInstance::decode(const QByteArray& line)
{
    if (line == openWindowLine)
        return Message::OpenWindow;
    if (line == toggleQuickCalculatorLine)
        return Message::ToggleQuickCalculator;
    return std::nullopt;
}

QByteArray SingleInstance::encode(Message message)
{
    return message == Message::OpenWindow ? openWindowLine : toggleQuickCalculatorLine;
}
