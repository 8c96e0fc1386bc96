#pragma once

#include <QList>
#include <QString>

class Notebook;

// Notebooks the store could not save, written out as plain-text files that any editor reads and Import takes back.
namespace RescueFiles {

// Writes one file per notebook into `folder`, named after its title and never over an existing file, readable by
// the user alone. False at the first failure, with `error` saying why; the files written before it stay.
bool write(const QList<Notebook*>& notebooks, const QString& folder, QString* error);

} // namespace RescueFiles
