#pragma once

#include "store/LaunchFlags.h"
#include "store/StoreOpener.h"

#include <QString>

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
// opened).
QString prepareStorePath(const LaunchFlags& flags, const QString& appDataFolder);

// The opener of the store for `flags`; it resets a named test store when the flags ask, once it holds the lock.
StoreOpener storeOpener(const LaunchFlags& flags, const QString& appDataFolder);

// The one store of the process, opened on first use where the launch flags say. Owned by the application object,
// so it is saved and closed when that goes. Ends the program when the store cannot be opened.
NotebookStore& sharedStore();

// Opens the store at `path` under its lock or ends the program.
std::unique_ptr<NotebookStore> openStoreOrExit(const QString& path);

// Tells `message` on standard error and ends the program.
[[noreturn]] void exitWithMessage(const QString& message);

} // namespace AppEnvironment
