#pragma once

#include <QString>

// One process at a time writes a store: it holds a lock on a file beside the store for as long as the store is
// open, whatever runtime folder or session it was started from. The kernel lets go of the lock when the process
// ends, however it ends, so a crash leaves nothing behind that blocks the next start.
class StoreLock {
public:
    enum class Outcome { Held, HeldElsewhere, Failed };

    // Tries once, without waiting, to lock the file beside `storePath` (made, private, when missing).
    explicit StoreLock(const QString& storePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    Outcome outcome() const { return m_outcome; }
    // Why the lock could not be taken, in the system's words; empty when it is held.
    const QString& error() const { return m_error; }

    // The lock file of the store at `storePath`: its name with ".lock" added, in the same folder.
    static QString pathFor(const QString& storePath);

private:
    int m_file = -1;
    Outcome m_outcome = Outcome::Failed;
    QString m_error;
};
