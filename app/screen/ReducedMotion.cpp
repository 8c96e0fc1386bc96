/*
 * Reads GTK's setting first, then KDE's; either one alone is enough to answer yes, and a missing
 * file or key counts as no.
 */
#include "screen/ReducedMotion.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace ReducedMotion {

bool isOn()
{
    return isOnIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

bool isOnIn(const QString& configFolder)
{
    const QDir folder(configFolder);
    QSettings gtk(folder.filePath(QStringLiteral("gtk-3.0/settings.ini")), QSettings::IniFormat);
    const QString animations = gtk.value(QStringLiteral("Settings/gtk-enable-animations")).toString().trimmed();
    if (animations == QLatin1String("0") || animations.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return true;
    QSettings kde(folder.filePath(QStringLiteral("kdeglobals")), QSettings::IniFormat);
    bool isNumber = false;
    // An empty or unreadable value converts to 0 as well, so isNumber keeps it from passing for a
    // factor of 0.
    const double factor = kde.value(QStringLiteral("KDE/AnimationDurationFactor")).toString().toDouble(&isNumber);
    return isNumber && factor == 0;
}

} // namespace ReducedMotion
