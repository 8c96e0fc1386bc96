#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement. Values only ever reach SQL through bind(), never through the statement text.
class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(sqlite3* database, const char* sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool isValid() const { return m_statement != nullptr; }

    // Parameters count from 1, as in SQLite.
    void bind(int index, qint64 value);
    void bind(int index, const QString& value);
    void bind(int index, std::optional<qint64> value);

    // True while a row is ready; false when done or failed (then error() says why).
    bool step();
    // Runs the statement to its end; false on failure.
    bool run();
    // Makes the statement ready to run again, with its bindings cleared.
    void reset();

    qint64 integer(int column) const;
    std::optional<qint64> optionalInteger(int column) const;
    QString text(int column) const;

    QString error() const;

private:
    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    int m_lastResult = 0;
};
