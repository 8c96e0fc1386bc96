#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of one export on their way to a file.
class ExportDocument {
public:
    explicit ExportDocument(QByteArray data)
        : m_data(std::move(data))
    {
    }

    const QByteArray& data() const { return m_data; }

    // Writes the file whole or not at all: the bytes go to a file beside `path` that replaces it once complete.
    // Absent when written; otherwise why not, in the system's words (empty when it gives none). A document
    // without bytes writes nothing, since an empty file would pass for an export.
    std::optional<QString> write(const QString& path) const;

private:
    QByteArray m_data;
};
