#include "store/AppPaths.h"

#include <QCoreApplication>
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

std::filesystem::path AppPaths::windowedApplication(std::string* error, const std::filesystem::path& selfLink)
{
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink(selfLink, failure);
    if (failure) {
        *error = "can't read its own path from " + selfLink.string() + ": " + failure.message();
        return {};
    }
    if (!self.is_absolute()) {
        *error = "its own path " + self.string() + " is not absolute";
        return {};
    }
    return self.parent_path().parent_path() / "libexec" / "numbrook-app";
}
