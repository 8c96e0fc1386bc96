#include "store/StoreLock.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

StoreLock::StoreLock(const QString& storePath)
{
    const QString path = pathFor(storePath);
    // Reading is enough to lock, so a lock file made read-only still serves.
    m_file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_file < 0) {
        m_error = QCoreApplication::translate("StoreLock", "can't make the lock file %1: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // A lock file of an earlier version may carry a looser mode; failing to tighten it is harmless in the store's
    // private folder.
    ::fchmod(m_file, 0600);
    int locked;
    do
        locked = ::flock(m_file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        m_outcome = Outcome::Held;
        return;
    }
    const int failure = errno;
    ::close(m_file);
    m_file = -1;
    if (failure == EWOULDBLOCK) {
        m_outcome = Outcome::HeldElsewhere;
        m_error = QCoreApplication::translate("StoreLock", "another copy of Numbrook has it open");
        return;
    }
    m_error = QCoreApplication::translate("StoreLock", "can't lock %1: %2")
                  .arg(path, QString::fromLocal8Bit(std::strerror(failure)));
}

StoreLock::~StoreLock()
{
    // Closing lets go of the lock. The file stays: removing it would let a copy starting now lock a file that the
    // next one no longer sees.
    if (m_file >= 0)
        ::close(m_file);
}

QString StoreLock::pathFor(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}
