#include "store/AppEnvironment.h"

#include "store/AppPaths.h"
#include "store/NotebookStore.h"
#include "store/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace AppEnvironment {

namespace {

FailureNotice& failureNotice()
{
    static FailureNotice notice;
    return notice;
}

} // namespace

QString prepareStorePath(const LaunchFlags& flags, const QString& appDataFolder)
{
    if (appDataFolder.isEmpty())
        return {};
    QDir folder(appDataFolder);
    if (const auto& name = flags.uiTestStoreName()) {
        PrivateFiles::makeFolder(appDataFolder);
        QString testFolder = folder.filePath(QString::fromLatin1(testStoreFolderName));
        PrivateFiles::makeFolder(testFolder);
        QString path = QDir(testFolder).filePath(*name + QStringLiteral(".store"));
        if (flags.resetsTestStore()) {
            for (const char* suffix : {"", "-shm", "-wal"})
                QFile::remove(path + QString::fromLatin1(suffix));
        }
        return path;
    }
    if (flags.isUITesting())
        return QString::fromLatin1(NotebookStore::inMemoryPath);
    PrivateFiles::makeFolder(appDataFolder);
    return folder.filePath(QString::fromLatin1(storeFileName));
}

NotebookStore& sharedStore()
{
    static NotebookStore* store = [] {
        QString path = prepareStorePath(
            LaunchFlags::current(), AppPaths::dataDirectory());
        std::unique_ptr<NotebookStore> opened = openStoreOrExit(path);
        opened->setParent(QCoreApplication::instance());
        return opened.release();
    }();
    return *store;
}

std::unique_ptr<NotebookStore> openStoreOrExit(const QString& path)
{
    QString error;
    std::unique_ptr<NotebookStore> store = NotebookStore::open(path, &error);
    if (!store)
        exitForUnopenableStore(error);
    return store;
}

void setStoreFailureNotice(FailureNotice notice)
{
    failureNotice() = std::move(notice);
}

void exitForUnopenableStore(const QString& error)
{
    QString message = QStringLiteral("Couldn't open the notebook store: ") + error;
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    if (failureNotice())
        failureNotice()(message);
    std::exit(EXIT_FAILURE);
}

} // namespace AppEnvironment
