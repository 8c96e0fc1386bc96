#pragma once

#include <QByteArray>
#include <QString>

// The user's notebooks and rate caches tell of their finances: their folder and files are readable by the user
// alone (0700 and 0600), also when an earlier version or another program made them with looser modes.
namespace PrivateFiles {

// Creates the folder (and the folders above it, with the usual modes) and makes it the user's alone. False when it
// is not a folder or cannot be made private.
bool makeFolder(const QString& path);

// Creates the file empty when it is missing and makes it the user's alone. False when that fails, such as in a
// missing folder.
bool makeFile(const QString& path);

// Makes a file the user's alone when it exists; true when it is missing.
bool restrictIfPresent(const QString& path);

// Replaces the file's contents atomically with a file that is the user's alone. False when it cannot be written.
bool write(const QString& path, const QByteArray& bytes);

// A folder that belongs to this user and that nobody else may enter or write in: what a lock or a socket needs, so
// that no other user can take its name first or read what passes through it.
bool isPrivateFolder(const QString& path);

} // namespace PrivateFiles
