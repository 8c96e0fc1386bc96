#include "store/StoreOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// SQLite keeps committed changes in the "-wal" journal until they are copied into the store, so it travels with
// the file; "-shm" is an index of it.
constexpr const char* companionSuffixes[] = {"-wal", "-shm"};

} // namespace

StoreOpener::StoreOpener(QString path, Reset reset)
    : m_path(std::move(path))
    , m_reset(reset)
{
}

bool StoreOpener::isInMemory() const
{
    return m_path == QLatin1String(NotebookStore::inMemoryPath);
}

StoreOpener::Outcome StoreOpener::open()
{
    m_error.clear();
    if (!isInMemory() && !m_lock) {
        auto lock = std::make_unique<StoreLock>(m_path);
        if (lock->outcome() != StoreLock::Outcome::Held) {
            m_error = lock->error();
            return lock->outcome() == StoreLock::Outcome::HeldElsewhere ? Outcome::HeldElsewhere : Outcome::Unopenable;
        }
        m_lock = std::move(lock);
        if (m_reset == Reset::Yes) {
            for (const char* suffix : {"", "-shm", "-wal"})
                QFile::remove(m_path + QString::fromLatin1(suffix));
        }
    }
    NotebookStore::Failure failure = NotebookStore::Failure::Unopenable;
    m_store = NotebookStore::open(m_path, &m_error, &failure);
    if (!m_store)
        return failure == NotebookStore::Failure::Damaged ? Outcome::Damaged : Outcome::Unopenable;
    if (m_lock)
        m_store->keepLock(std::move(m_lock));
    return Outcome::Opened;
}

std::unique_ptr<NotebookStore> StoreOpener::takeStore()
{
    return std::move(m_store);
}

QString StoreOpener::message() const
{
    return QStringLiteral("Couldn't open the notebook store: %1 (%2)").arg(m_error, QDir::toNativeSeparators(m_path));
}

QString StoreOpener::asidePath(const QDate& day) const
{
    const QFileInfo store(m_path);
    const QString stem = store.completeBaseName() + QStringLiteral("-damaged-") + day.toString(Qt::ISODate);
    const QString suffix = store.suffix().isEmpty() ? QString() : u'.' + store.suffix();
    auto taken = [](const QString& path) {
        if (QFileInfo::exists(path))
            return true;
        for (const char* companion : companionSuffixes) {
            if (QFileInfo::exists(path + QString::fromLatin1(companion)))
                return true;
        }
        return false;
    };
    QString aside = store.dir().filePath(stem + suffix);
    for (int copy = 2; taken(aside); ++copy)
        aside = store.dir().filePath(stem + u'-' + QString::number(copy) + suffix);
    return aside;
}

StoreOpener::Outcome StoreOpener::moveAsideAndOpen(const QDate& day)
{
    const QString aside = asidePath(day);
    // Renamed within the folder: the same files, modes kept, nothing copied that could fail halfway. The journal
    // goes first: left behind, it would be read into the fresh store.
    auto move = [](const QString& from, const QString& to) {
        return !QFileInfo::exists(from)
            || std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    const QString journal = m_path + QStringLiteral("-wal");
    const QString index = m_path + QStringLiteral("-shm");
    if (!move(journal, aside + QStringLiteral("-wal")) || !move(m_path, aside)) {
        m_error = QCoreApplication::translate("StoreOpener", "couldn't move it aside: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        move(aside + QStringLiteral("-wal"), journal);
        return Outcome::Unopenable;
    }
    // Only an index of the journal, rebuilt from it when missing.
    if (!move(index, aside + QStringLiteral("-shm")))
        QFile::remove(index);
    return open();
}
