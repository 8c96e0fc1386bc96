#pragma once

#include "store/Notebook.h"
#include "store/SqlStatement.h"
#include "store/StoreLock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

// All notebooks of one SQLite file, held in memory as live records that every window shares. Edits reach the disk
// without anyone asking: the first change starts a short timer and the whole batch is written in one transaction
// when it fires, when the application quits, when save() is called and when the store is destroyed; a failure of
// that last save is told on standard error. The file is in WAL mode with full syncing, so a killed process leaves
// a consistent file with everything saved before it, and it is readable by the user alone.
class NotebookStore : public QObject {
    Q_OBJECT
public:
    // Long enough to batch a burst of typing into one write, short enough that a crash loses only a moment of it.
    static constexpr int autosaveDelayMs = 300;
    // After a failed write (the file locked by another program, a full disk).
    static constexpr int autosaveRetryMs = 5000;
    // Where an in-memory store "lives": nothing is kept after it closes.
    static constexpr const char* inMemoryPath = ":memory:";

    using Filter = std::function<bool(const Notebook&)>;
    // By createdAt; notebooks created at the same instant keep the order of their ids.
    enum class Order { NewestFirst, OldestFirst };

    // Why a store could not be opened: a file that is not a sound store at all, or anything else (a missing or
    // closed folder, a layout of a newer version, another copy holding it).
    enum class Failure { Unopenable, Damaged };

    // Opens the store at `path`, creating the file when missing. Null, with `error` set (and `failure` when
    // given), when it cannot be opened, also when a newer version of the application has changed its layout.
    static std::unique_ptr<NotebookStore> open(const QString& path, QString* error, Failure* failure = nullptr);
    ~NotebookStore() override;

    const QString& path() const { return m_path; }
    // Saves a batch `ms` after its first change instead of autosaveDelayMs, so that a test of steady typing sees
    // several batches without waiting out the real delay for each.
    void setAutosaveDelay(int ms) { m_autosaveDelayMs = ms; }
    // Holds `lock` for as long as the store is open; it is let go only after the last save.
    void keepLock(std::unique_ptr<StoreLock> lock) { m_lock = std::move(lock); }

    // Takes the record, gives it the next id and saves it with the next batch.
    Notebook* insert(std::unique_ptr<Notebook> notebook);
    // Deletes the record from the store for good; the object itself goes on the next turn of the event loop.
    void remove(Notebook* notebook);

    Notebook* notebook(qint64 id) const { return m_byId.value(id); }
    // Every notebook (live, deleted and templates) that passes `filter`, in `order`.
    QList<Notebook*> notebooks(const Filter& filter = {}, Order order = Order::NewestFirst) const;
    // The user's saved templates still in use, oldest first.
    QList<Notebook*> savedTemplates() const;
    // Notebooks in Recently Deleted since before `instant`.
    QList<Notebook*> deletedBefore(const QDateTime& instant) const;
    qsizetype count() const { return qsizetype(m_notebooks.size()); }

    // Writes every pending change now. A failure keeps the changes pending, reports them with saveFailed() (and in
    // `error` when given) and tries again later.
    bool save(QString* error = nullptr);
    bool hasUnsavedChanges() const;
    // The notebooks whose latest changes are not on disk yet, oldest first.
    QList<Notebook*> unsavedNotebooks() const;

signals:
    void notebookInserted(Notebook* notebook);
    // Sent before the record goes; it is still readable in the slot.
    void notebookRemoved(Notebook* notebook);
    // Anything changed: a record came, went or was edited. Live lists read the store again.
    void notebooksChanged();
    void saved();
    void saveFailed(const QString& error);

private:
    NotebookStore(const QString& path, sqlite3* database);

    bool prepare(QString* error);
    bool load(QString* error);
    void adopt(Notebook* notebook);
    void markChanged(Notebook* notebook);
    void scheduleSave();
    // Writes every pending change in one transaction; a failure keeps them pending.
    bool commitPending(QString* error);
    bool writePending(QString* error);
    // The last save, at quit or when the store goes: nothing is tried again, and a failure is told on standard
    // error, once.
    void saveBeforeClosing();

    // Declared first, so that it goes last, after the database has closed.
    std::unique_ptr<StoreLock> m_lock;
    QString m_path;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> m_database;
    SqlStatement m_begin;
    SqlStatement m_commit;
    SqlStatement m_rollback;
    SqlStatement m_upsert;
    SqlStatement m_delete;
    SqlStatement m_writeNextId;

    std::vector<Notebook*> m_notebooks;
    QHash<qint64, Notebook*> m_byId;
    // Ids are never given twice, not even those of records deleted before they were saved: the counter is kept in
    // the file beside the records.
    qint64 m_nextId = 1;

    QSet<qint64> m_changed;
    QSet<qint64> m_removed;
    bool m_nextIdChanged = false;
    QTimer m_autosave;
    int m_autosaveDelayMs = autosaveDelayMs;
    bool m_closingFailureTold = false;
};
