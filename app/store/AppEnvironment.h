#pragma once

#include "store/LaunchFlags.h"

#include <QString>

#include <functional>
#include <memory>

class NotebookStore;

// The process-wide notebook store and where it lives.
namespace AppEnvironment {

// Name of the store file in the application data folder.
inline constexpr const char* storeFileName = "notebooks.sqlite";
// Folder of the named test stores, inside the application data folder.
inline constexpr const char* testStoreFolderName = "UITests";

// Where the store for `flags` lives: the normal file in `appDataFolder`, a named test store in its "UITests"
// folder, or the in-memory path. Creates the folder, private to the user (a failure shows when the store is
// opened) and, when asked to reset a test store, deletes its file and the "-shm" and "-wal" files beside it.
QString prepareStorePath(const LaunchFlags& flags, const QString& appDataFolder);

// The one store of the process, opened on first use where the launch flags say. Owned by the application object,
// so it is saved and closed when that goes. Ends the program when the store cannot be opened.
NotebookStore& sharedStore();

// Opens the store at `path` or ends the program.
std::unique_ptr<NotebookStore> openStoreOrExit(const QString& path);

// Told the whole message before the program ends for a store that cannot be opened; the shell shows it in a
// message box when there is a display. The message always goes to standard error as well.
using FailureNotice = std::function<void(const QString& message)>;
void setStoreFailureNotice(FailureNotice notice);
[[noreturn]] void exitForUnopenableStore(const QString& error);

} // namespace AppEnvironment
