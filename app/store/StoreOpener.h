#pragma once

#include "store/NotebookStore.h"
#include "store/StoreLock.h"

#include <QDate>
#include <QString>

#include <memory>

// Opens the application's store the one safe way: under its lock, so that no second copy ever writes it, and,
// when the file turns out damaged, can move it aside (kept, never deleted) for a fresh store. The lock taken by a
// failed opening is kept until this object goes, so nothing else slips in while the user decides.
class StoreOpener {
public:
    enum class Outcome { Opened, HeldElsewhere, Damaged, Unopenable };
    // Yes: the store's files are deleted, once the lock is held, before it is opened (a test store started empty).
    enum class Reset { No, Yes };

    explicit StoreOpener(QString path, Reset reset = Reset::No);

    Outcome open();
    // The store of the last successful opening, which from then on holds the lock.
    std::unique_ptr<NotebookStore> takeStore();

    const QString& path() const { return m_path; }
    // Why the last opening failed.
    const QString& error() const { return m_error; }
    // The whole message for a failed opening, naming the file.
    QString message() const;

    // Where a damaged file goes when it is moved aside on `day`: beside it, named after it and the day, never over
    // an existing file.
    QString asidePath(const QDate& day) const;
    // Moves the damaged file, with its journal, to asidePath(day) and opens a fresh store in its place.
    Outcome moveAsideAndOpen(const QDate& day);

private:
    bool isInMemory() const;

    QString m_path;
    Reset m_reset;
    std::unique_ptr<StoreLock> m_lock;
    std::unique_ptr<NotebookStore> m_store;
    QString m_error;
};
