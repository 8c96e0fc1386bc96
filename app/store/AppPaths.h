#pragma once

#include <QString>

// The name that places the application's files, and the data folder made of it. Every part of the app goes
// through here, the command line included, so that all of them find the same folder. Needs no application object.
class AppPaths {
public:
    static constexpr auto applicationName = "Numbrook";

    // Gives QCoreApplication the name above; safe before an application object exists. No organization is set,
    // so the data folder is XDG_DATA_HOME/Numbrook rather than a nested Numbrook/Numbrook.
    static void applyNames();
    // The folder of the notebook store and the rate caches. Applies the names first; the folder may not exist yet.
    static QString dataDirectory();

    // Where the running copy listens for later launches: the runtime folder when it is private to the user, else
    // `fallback`, made private to the user; empty when neither can be, for a place another user may write in could
    // have its names taken first.
    static QString socketDirectory(const QString& runtimeDirectory, const QString& fallback);
    // The same for this process: XDG_RUNTIME_DIR, else the application's folder in the user's cache folder.
    static QString socketDirectory();
};
