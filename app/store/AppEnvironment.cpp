/*
 * Decides from the launch flags which store file to use, creates its folder, and opens it through
 * StoreOpener. sharedStore() and openStoreOrExit() end the process on any outcome but Opened, so
 * their callers never have to handle a failed open.
 */
#include "store/AppEnvironment.h"

#include "store/AppPaths.h"
#include "store/NotebookStore.h"
#include "store/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace AppEnvironment {

QString prepareStorePath(const LaunchFlags& flags, const QString& appDataFolder)
{
    if (appDataFolder.isEmpty())
        return {};
    QDir folder(appDataFolder);
    // A store name is checked before isUITesting(), so a named test store is a real file and only
    // unnamed test runs stay in memory.
    if (const auto& name = flags.uiTestStoreName()) {
        PrivateFiles::makeFolder(appDataFolder);
        QString testFolder = folder.filePath(QString::fromLatin1(testStoreFolderName));
        PrivateFiles::makeFolder(testFolder);
        return QDir(testFolder).filePath(*name + QStringLiteral(".store"));
    }
    if (flags.isUITesting())
        return QString::fromLatin1(NotebookStore::inMemoryPath);
    PrivateFiles::makeFolder(appDataFolder);
    return folder.filePath(QString::fromLatin1(storeFileName));
}

StoreOpener storeOpener(const LaunchFlags& flags, const QString& appDataFolder)
{
    return StoreOpener(prepareStorePath(flags, appDataFolder),
        flags.resetsTestStore() ? StoreOpener::Reset::Yes : StoreOpener::Reset::No);
}

NotebookStore& sharedStore()
{
    // The lambda runs once, on the first call. The application object must exist by then, as it
    // becomes the store's parent and takes over ownership from the released pointer.
    static NotebookStore* store = [] {
        StoreOpener opener = storeOpener(LaunchFlags::current(), AppPaths::dataDirectory());
        if (opener.open() != StoreOpener::Outcome::Opened)
            exitWithMessage(opener.message());
        std::unique_ptr<NotebookStore> opened = opener.takeStore();
        opened->setParent(QCoreApplication::instance());
        return opened.release();
    }();
    return *store;
}

std::unique_ptr<NotebookStore> openStoreOrExit(const QString& path)
{
    StoreOpener opener(path);
    if (opener.open() != StoreOpener::Outcome::Opened)
        exitWithMessage(opener.message());
    return opener.takeStore();
}

void exitWithMessage(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

} // namespace AppEnvironment
