#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The way a later launch reaches the copy that has the store open: that copy listens on a local socket named after
// its store, and a later launch, refused the store's lock, hands its request over and ends. Only fixed messages are
// understood, nothing else is read. Who may listen is settled by the store's lock, not here.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Message { OpenWindow, ToggleQuickCalculator };

    // The socket for the store at `storePath`, in `directory` (AppPaths::socketDirectory() by default). No
    // directory means there is no safe place for a socket: nothing listens and nothing is reached.
    SingleInstance(
        const QString& storePath, std::optional<QString> directory = std::nullopt, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Listens for later launches; only the holder of the store's lock may call it, which makes any socket file
    // left behind by a crashed copy its own to replace. False when it cannot listen.
    bool listen();
    // Hands a message to the copy listening; false when none could be reached.
    bool send(Message message) const;

    const QString& socketPath() const { return m_socketPath; }

    static std::optional<Message> decode(const QByteArray& line);
    static QByteArray encode(Message message);

signals:
    void messageReceived(SingleInstance::Message message);

private:
    void readMessage(class QLocalSocket* socket);

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};
