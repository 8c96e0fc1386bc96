/*
 * Holds one sqlite3_stmt from prepare to finalize and turns SQLite's result codes into bools and
 * text. The constructor and step() record the latest code in m_lastResult, which run() and error()
 * read. Values are bound first, then step() advances and the column readers apply to the row it
 * reached; reset() comes before a new round of binding.
 */
#include "store/SqlStatement.h"

#include <sqlite3.h>

#include <utility>

SqlStatement::SqlStatement(sqlite3* database, const char* sql)
    : m_database(database)
{
    m_lastResult = sqlite3_prepare_v2(database, sql, -1, &m_statement, nullptr);
    if (m_lastResult != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

// The source is left with a null statement, so its destructor finalizes nothing and only one
// object owns the handle.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_lastResult(other.m_lastResult)
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    // Without this check a self-move would finalize the very statement it is meant to keep.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_database = std::exchange(other.m_database, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_lastResult = other.m_lastResult;
    }
    return *this;
}

void SqlStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void SqlStatement::bind(int index, const QString& value)
{
    QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because utf8 is gone when this
    // returns. The length counts bytes, not characters.
    sqlite3_bind_text64(
        m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqlStatement::bind(int index, std::optional<qint64> value)
{
    if (value)
        bind(index, *value);
    else
        sqlite3_bind_null(m_statement, index);
}

bool SqlStatement::step()
{
    if (!m_statement)
        return false;
    m_lastResult = sqlite3_step(m_statement);
    return m_lastResult == SQLITE_ROW;
}

bool SqlStatement::run()
{
    // Rows are discarded. reset() leaves m_lastResult alone, so error() can still explain a failed
    // run.
    while (step()) { }
    bool done = m_lastResult == SQLITE_DONE;
    reset();
    return done;
}

void SqlStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

qint64 SqlStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::optional<qint64> SqlStatement::optionalInteger(int column) const
{
    // integer() alone would read an SQL NULL as 0.
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return std::nullopt;
    return integer(column);
}

QString SqlStatement::text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value to UTF-8 and
    // change the byte count.
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QString SqlStatement::error() const
{
    if (m_lastResult == SQLITE_OK || m_lastResult == SQLITE_ROW || m_lastResult == SQLITE_DONE)
        return {};
    // The connection's message is the specific one, but only while it still describes this statement's failure.
    if (m_database && sqlite3_errcode(m_database) == m_lastResult)
        return QString::fromUtf8(sqlite3_errmsg(m_database));
    return QString::fromUtf8(sqlite3_errstr(m_lastResult));
}
