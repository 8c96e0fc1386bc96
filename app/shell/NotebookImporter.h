#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "CalcCore/exchange/NotebookImport.h"

// Reads notebooks back from files the user picked or dropped: regular files only, up to a size no export comes
// near, read off the GUI thread so a slow disk never freezes a window.
namespace NotebookImporter {

inline constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

// Why a file could not be imported.
enum class Refusal {
    // Missing, unreadable, not a regular file, not UTF-8, or not an export.
    notAnExport,
    // Larger than maxFileBytes.
    tooLarge,
};

// A notebook read back, in the form the window keeps it: made on the worker, as for a long file it takes a while.
struct Imported {
    QString title;
    QString text;
};

struct Outcome {
    // The file's name with its extension, as the user knows it.
    QString fileName;
    // None when the file could not be read or is not an export; then `refusal` says why.
    std::optional<Imported> notebook;
    Refusal refusal = Refusal::notAnExport;
};

// The notebook in the file at `path`, read only from a regular file of at most maxFileBytes that holds an export.
// Never blocks on a pipe or a device. The outcome's file name is left empty.
Outcome readFile(const QString& path);

// Reads the files in order on a worker thread and hands their outcomes, in the same order, to `done` on the
// thread of `context`, unless `context` is gone by then.
void readFiles(const QStringList& paths, QObject* context, std::function<void(QList<Outcome>)> done);

// What the window says of a file it could not import.
QString refusalMessage(const QString& fileName, Refusal refusal);

} // namespace NotebookImporter
