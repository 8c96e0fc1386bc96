#include "store/NotebookStore.h"

#include "store/PrivateFiles.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// The layout of the file, kept in its user_version: a later layout migrates the files it finds at an earlier one,
// and refuses those of a newer one rather than write rows it does not understand. Files written before the
// version was kept say 0 and have this layout.
constexpr int schemaVersion = 1;

constexpr const char* journalStatements[] = {
    "PRAGMA journal_mode = WAL",
    // Every commit is synced, so what was saved survives a crash of the process or of the machine.
    "PRAGMA synchronous = FULL",
};

// Each statement on its own: prepared statements run one at a time.
constexpr const char* tableStatements[] = {
    "CREATE TABLE IF NOT EXISTS notebooks ("
    " id INTEGER PRIMARY KEY,"
    " title TEXT NOT NULL,"
    " text TEXT NOT NULL,"
    " createdAt INTEGER NOT NULL,"
    " updatedAt INTEGER NOT NULL,"
    " isPinned INTEGER NOT NULL DEFAULT 0,"
    " folder TEXT NOT NULL DEFAULT '',"
    " isTemplate INTEGER NOT NULL DEFAULT 0,"
    " deletedAt INTEGER)",
    "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)",
};

constexpr const char* nextIdCounter = "nextNotebookId";

// Instants are kept as milliseconds since 1970 in UTC, which sort as they compare.
qint64 toStored(const QDateTime& instant)
{
    return instant.toMSecsSinceEpoch();
}

QDateTime fromStored(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// SQLite's word for a file that is not a store, or one whose pages do not hold together.
bool isDamaged(sqlite3* database)
{
    const int code = sqlite3_errcode(database) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool runOnce(sqlite3* database, const char* sql, QString* error)
{
    SqlStatement statement(database, sql);
    if (statement.isValid() && statement.run())
        return true;
    *error = statement.error();
    return false;
}

} // namespace

NotebookStore::NotebookStore(const QString& path, sqlite3* database)
    : m_path(path)
    , m_database(database, sqlite3_close_v2)
{
    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, [this] { save(); });
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &NotebookStore::saveBeforeClosing);
}

std::unique_ptr<NotebookStore> NotebookStore::open(const QString& path, QString* error, Failure* failure)
{
    Failure ignored;
    failure = failure ? failure : &ignored;
    *failure = Failure::Unopenable;
    if (path.isEmpty()) {
        *error = tr("no folder for application data could be found");
        return nullptr;
    }
    if (path != QLatin1String(inMemoryPath)) {
        // SQLite would make the file with the usual mode; its journal files take the file's own. A failure here
        // shows as SQLite's own error just below.
        PrivateFiles::makeFile(path);
        for (const char* suffix : {"-wal", "-shm"})
            PrivateFiles::restrictIfPresent(path + QLatin1String(suffix));
    }
    sqlite3* database = nullptr;
    int result
        = sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        *error = QString::fromUtf8(database ? sqlite3_errmsg(database) : sqlite3_errstr(result));
        if (database && isDamaged(database))
            *failure = Failure::Damaged;
        sqlite3_close_v2(database);
        return nullptr;
    }
    std::unique_ptr<NotebookStore> store(new NotebookStore(path, database));
    if (!store->prepare(error) || !store->load(error)) {
        if (isDamaged(database))
            *failure = Failure::Damaged;
        return nullptr;
    }
    return store;
}

NotebookStore::~NotebookStore()
{
    saveBeforeClosing();
    // The records are children of the store and go with it; nobody needs to hear about each one.
    for (Notebook* notebook : m_notebooks)
        disconnect(notebook, nullptr, this, nullptr);
}

bool NotebookStore::prepare(QString* error)
{
    sqlite3* database = m_database.get();
    for (const char* sql : journalStatements) {
        if (!runOnce(database, sql, error))
            return false;
    }
    SqlStatement version(database, "PRAGMA user_version");
    const qint64 fileVersion = version.step() ? version.integer(0) : 0;
    if (!version.error().isEmpty()) {
        *error = version.error();
        return false;
    }
    if (fileVersion > schemaVersion) {
        *error = tr("it was written by a newer version of Numbrook");
        return false;
    }
    for (const char* sql : tableStatements) {
        if (!runOnce(database, sql, error))
            return false;
    }
    if (fileVersion < schemaVersion) {
        const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(schemaVersion);
        if (!runOnce(database, setVersion.constData(), error))
            return false;
    }
    m_begin = SqlStatement(database, "BEGIN IMMEDIATE");
    m_commit = SqlStatement(database, "COMMIT");
    m_rollback = SqlStatement(database, "ROLLBACK");
    m_upsert = SqlStatement(database,
        "INSERT INTO notebooks (id, title, text, createdAt, updatedAt, isPinned, folder, isTemplate, deletedAt)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
        " ON CONFLICT (id) DO UPDATE SET title = excluded.title, text = excluded.text,"
        " createdAt = excluded.createdAt, updatedAt = excluded.updatedAt, isPinned = excluded.isPinned,"
        " folder = excluded.folder, isTemplate = excluded.isTemplate, deletedAt = excluded.deletedAt");
    m_delete = SqlStatement(database, "DELETE FROM notebooks WHERE id = ?1");
    m_writeNextId = SqlStatement(database,
        "INSERT INTO counters (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    for (const SqlStatement* statement : {&m_begin, &m_commit, &m_rollback, &m_upsert, &m_delete, &m_writeNextId}) {
        if (!statement->isValid()) {
            *error = QString::fromUtf8(sqlite3_errmsg(database));
            return false;
        }
    }
    return true;
}

bool NotebookStore::load(QString* error)
{
    sqlite3* database = m_database.get();
    SqlStatement rows(database,
        "SELECT id, title, text, createdAt, updatedAt, isPinned, folder, isTemplate, deletedAt"
        " FROM notebooks ORDER BY id");
    while (rows.step()) {
        auto* notebook = new Notebook(rows.text(1), rows.text(2), fromStored(rows.integer(3)), this);
        notebook->m_id = rows.integer(0);
        notebook->m_updatedAt = fromStored(rows.integer(4));
        notebook->m_isPinned = rows.integer(5) != 0;
        notebook->m_folder = rows.text(6);
        notebook->m_isTemplate = rows.integer(7) != 0;
        if (auto deletedAt = rows.optionalInteger(8))
            notebook->m_deletedAt = fromStored(*deletedAt);
        adopt(notebook);
        m_nextId = std::max(m_nextId, notebook->m_id + 1);
    }
    if (!rows.error().isEmpty()) {
        *error = rows.error();
        return false;
    }

    SqlStatement counter(database, "SELECT value FROM counters WHERE name = ?1");
    counter.bind(1, QString::fromLatin1(nextIdCounter));
    if (counter.step())
        m_nextId = std::max(m_nextId, counter.integer(0));
    if (!counter.error().isEmpty()) {
        *error = counter.error();
        return false;
    }
    return true;
}

void NotebookStore::adopt(Notebook* notebook)
{
    notebook->setParent(this);
    m_notebooks.push_back(notebook);
    m_byId.insert(notebook->id(), notebook);
    connect(notebook, &Notebook::changed, this, [this, notebook] { markChanged(notebook); });
}

Notebook* NotebookStore::insert(std::unique_ptr<Notebook> owned)
{
    Notebook* notebook = owned.release();
    notebook->m_id = m_nextId++;
    m_nextIdChanged = true;
    adopt(notebook);
    emit notebookInserted(notebook);
    markChanged(notebook);
    return notebook;
}

void NotebookStore::remove(Notebook* notebook)
{
    auto found = std::find(m_notebooks.begin(), m_notebooks.end(), notebook);
    if (found == m_notebooks.end())
        return;
    m_notebooks.erase(found);
    m_byId.remove(notebook->id());
    m_changed.remove(notebook->id());
    m_removed.insert(notebook->id());
    disconnect(notebook, nullptr, this, nullptr);
    emit notebookRemoved(notebook);
    emit notebooksChanged();
    notebook->deleteLater();
    scheduleSave();
}

void NotebookStore::markChanged(Notebook* notebook)
{
    m_changed.insert(notebook->id());
    emit notebooksChanged();
    scheduleSave();
}

void NotebookStore::scheduleSave()
{
    // Not restarted by later changes: steady typing is still saved every m_autosaveDelayMs.
    if (!m_autosave.isActive())
        m_autosave.start(m_autosaveDelayMs);
}

QList<Notebook*> NotebookStore::notebooks(const Filter& filter, Order order) const
{
    QList<Notebook*> result;
    for (Notebook* notebook : m_notebooks) {
        if (!filter || filter(*notebook))
            result.append(notebook);
    }
    auto older = [](const Notebook* a, const Notebook* b) {
        if (a->createdAt() != b->createdAt())
            return a->createdAt() < b->createdAt();
        return a->id() < b->id();
    };
    if (order == Order::OldestFirst)
        std::sort(result.begin(), result.end(), older);
    else
        std::sort(result.begin(), result.end(), [&](const Notebook* a, const Notebook* b) { return older(b, a); });
    return result;
}

QList<Notebook*> NotebookStore::savedTemplates() const
{
    return notebooks(
        [](const Notebook& notebook) { return notebook.isTemplate() && !notebook.isDeleted(); }, Order::OldestFirst);
}

QList<Notebook*> NotebookStore::deletedBefore(const QDateTime& instant) const
{
    return notebooks([&](const Notebook& notebook) { return notebook.isDeleted() && *notebook.deletedAt() < instant; });
}

bool NotebookStore::hasUnsavedChanges() const
{
    return !m_changed.isEmpty() || !m_removed.isEmpty() || m_nextIdChanged;
}

QList<Notebook*> NotebookStore::unsavedNotebooks() const
{
    return notebooks(
        [this](const Notebook& notebook) { return m_changed.contains(notebook.id()); }, Order::OldestFirst);
}

bool NotebookStore::save(QString* error)
{
    QString reason;
    if (commitPending(&reason))
        return true;
    // The changes stay pending and are tried again without waiting for the next edit.
    m_autosave.start(autosaveRetryMs);
    if (error)
        *error = reason;
    emit saveFailed(reason);
    return false;
}

void NotebookStore::saveBeforeClosing()
{
    QString error;
    if (commitPending(&error) || m_closingFailureTold)
        return;
    // Nothing will try again: the user must hear that their latest changes are not on disk.
    m_closingFailureTold = true;
    std::fprintf(stderr, "Couldn't save the notebooks before closing: %s\n", error.toUtf8().constData());
    std::fflush(stderr);
}

bool NotebookStore::commitPending(QString* error)
{
    m_autosave.stop();
    if (!hasUnsavedChanges())
        return true;
    if (!writePending(error)) {
        m_rollback.run();
        return false;
    }
    m_changed.clear();
    m_removed.clear();
    m_nextIdChanged = false;
    emit saved();
    return true;
}

bool NotebookStore::writePending(QString* error)
{
    auto failed = [&](const SqlStatement& statement) {
        *error = statement.error();
        return false;
    };
    if (!m_begin.run())
        return failed(m_begin);
    for (qint64 id : std::as_const(m_changed)) {
        const Notebook* notebook = m_byId.value(id);
        if (!notebook)
            continue;
        m_upsert.bind(1, notebook->id());
        m_upsert.bind(2, notebook->title());
        m_upsert.bind(3, notebook->text());
        m_upsert.bind(4, toStored(notebook->createdAt()));
        m_upsert.bind(5, toStored(notebook->updatedAt()));
        m_upsert.bind(6, qint64(notebook->isPinned()));
        m_upsert.bind(7, notebook->folder());
        m_upsert.bind(8, qint64(notebook->isTemplate()));
        m_upsert.bind(9, notebook->deletedAt() ? std::optional(toStored(*notebook->deletedAt())) : std::nullopt);
        if (!m_upsert.run())
            return failed(m_upsert);
    }
    for (qint64 id : std::as_const(m_removed)) {
        m_delete.bind(1, id);
        if (!m_delete.run())
            return failed(m_delete);
    }
    if (m_nextIdChanged) {
        m_writeNextId.bind(1, QString::fromLatin1(nextIdCounter));
        m_writeNextId.bind(2, m_nextId);
        if (!m_writeNextId.run())
            return failed(m_writeNextId);
    }
    if (!m_commit.run())
        return failed(m_commit);
    return true;
}
