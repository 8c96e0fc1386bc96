#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include "store/AppPaths.h"

namespace {

constexpr int connectTimeoutMs = 1000;
// Longer than any message we accept: a peer sending more is cut off.
constexpr qint64 maxMessageBytes = 64;
// Enough of the store path's hash to tell stores apart, short enough for a socket path's 108 bytes.
constexpr qsizetype socketHashHexDigits = 16;

const QByteArray openWindowLine = "open-window\n";
const QByteArray toggleQuickCalculatorLine = "toggle-quick-calculator\n";

// One socket per store: copies with other data folders (another XDG_DATA_HOME) share the runtime folder without
// taking each other's requests. The store's folder is read through its links, so two spellings of one folder meet.
QString socketName(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QString folder = store.dir().canonicalPath();
    const QString key = (folder.isEmpty() ? store.absolutePath() : folder) + u'/' + store.fileName();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("numbrook-%1.socket").arg(QString::fromLatin1(hash.left(socketHashHexDigits)));
}

} // namespace

SingleInstance::SingleInstance(const QString& storePath, std::optional<QString> directory, QObject* parent)
    : QObject(parent)
{
    const QString folder = directory ? *directory : AppPaths::socketDirectory();
    if (!folder.isEmpty())
        m_socketPath = QDir(folder).filePath(socketName(storePath));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen()
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_server.reset();
        return false;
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
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    // The later launch is about to exit and has no window; a short blocking exchange is fine.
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
