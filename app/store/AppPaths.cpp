#include "store/AppPaths.h"

#include "store/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

void AppPaths::applyNames()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
}

QString AppPaths::dataDirectory()
{
    applyNames();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppPaths::socketDirectory(const QString& runtimeDirectory, const QString& fallback)
{
    if (QDir::isAbsolutePath(runtimeDirectory) && PrivateFiles::isPrivateFolder(runtimeDirectory))
        return runtimeDirectory;
    // One that another user owns is never used, whatever its mode.
    if (!fallback.isEmpty() && PrivateFiles::makeFolder(fallback) && PrivateFiles::isPrivateFolder(fallback))
        return fallback;
    return {};
}

QString AppPaths::socketDirectory()
{
    applyNames();
    // Read here rather than through Qt, which falls back to a folder in /tmp of its own choosing.
    return socketDirectory(
        qEnvironmentVariable("XDG_RUNTIME_DIR"), QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}
