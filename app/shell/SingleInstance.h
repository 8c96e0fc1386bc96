#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Keeps one copy of the app per user: the first launch holds a lock file and listens on a local socket; later
// launches hand their request to it and exit. Only fixed messages are understood, nothing else is read.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Message { OpenWindow, ToggleQuickCalculator };

    // `directory` holds the lock and the socket; by default the user's runtime folder.
    explicit SingleInstance(QString directory = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy when no other holds the lock. False means another copy runs.
    bool claim();
    // Hands a message to the running copy; false when it could not be reached.
    bool send(Message message) const;

    static std::optional<Message> decode(const QByteArray& line);
    static QByteArray encode(Message message);

signals:
    void messageReceived(SingleInstance::Message message);

private:
    void readMessage(class QLocalSocket* socket);

    QString m_directory;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
