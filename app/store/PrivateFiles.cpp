#include "store/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;

} // namespace

bool makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDir().mkpath(QFileInfo(absolute).path());
    const QByteArray native = QFile::encodeName(absolute);
    if (::mkdir(native.constData(), privateFolderMode) == 0)
        return true;
    if (errno != EEXIST || !QFileInfo(absolute).isDir())
        return false;
    return ::chmod(native.constData(), privateFolderMode) == 0;
}

bool makeFile(const QString& path)
{
    // Made by us with the right mode from the start, so it is never readable by others, not even briefly.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, privateFileMode);
    if (file < 0)
        return false;
    const bool restricted = ::fchmod(file, privateFileMode) == 0;
    ::close(file);
    return restricted;
}

bool restrictIfPresent(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), privateFileMode) == 0 || errno == ENOENT;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file that replaces the old one carries the mode.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

bool isPrivateFolder(const QString& path)
{
    struct stat status { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

} // namespace PrivateFiles
