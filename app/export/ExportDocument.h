#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Notebook;

// The bytes of one export on their way to a file.
class ExportDocument {
public:
    explicit ExportDocument(QByteArray data)
        : m_data(std::move(data))
    {
    }

    const QByteArray& data() const { return m_data; }

    // A file name without extension for a notebook's exports and print jobs: its display title made safe to save
    // under ("/", NUL and other control characters become "-", no leading dots, at most maxFileNameBytes),
    // "Untitled" when nothing is left, and "Notebook" without a notebook.
    static QString suggestedFileName(const Notebook* notebook);
    // Leaves room for the extension within the 255 bytes a Linux file name may take.
    static constexpr qsizetype maxFileNameBytes = 200;

    // Writes the file whole or not at all: the bytes go to a file beside `path` that replaces it once complete.
    // Absent when written; otherwise why not, in the system's words (empty when it gives none). A document
    // without bytes writes nothing, since an empty file would pass for an export.
    std::optional<QString> write(const QString& path) const;

private:
    QByteArray m_data;
};
