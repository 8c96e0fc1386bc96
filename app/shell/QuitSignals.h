#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, the ways the system and the terminal ask the application to end, brought to the event
// loop as `received`, once per signal. The handler only writes a byte to a socket the loop watches: nothing else is
// safe inside it. One at a time; when it goes, the signals end the process again, as they do by default.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // False when the socket could not be made: the signals keep their default, which ends the process.
    bool isWatching() const;

signals:
    void received();

private:
    void readAll();

    QSocketNotifier* m_notifier = nullptr;
};
