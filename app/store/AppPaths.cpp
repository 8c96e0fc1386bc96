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
