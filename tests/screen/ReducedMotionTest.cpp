/*
 * Checks that the wish for less motion is read from the GTK and KDE settings files, with each case
 * writing its files to a fresh temporary folder that is passed as the configuration folder.
 */
#include "screen/ReducedMotion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Has to return void, because a failing ASSERT_TRUE leaves the function by a plain return.
void write(const QTemporaryDir& folder, const QString& path, const QByteArray& text)
{
    // QFile creates a missing file but not its folder, and gtk-3.0 does not exist yet in a new
    // temporary folder.
    QDir(folder.path()).mkpath(QFileInfo(folder.filePath(path)).path());
    QFile file(folder.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ReducedMotion, ReadFromTheDesktopsSettings)
{
    struct Case {
        const char* name;
        QByteArray gtk;
        QByteArray kde;
        bool reduced;
    };
    const Case cases[] = {
        {"nothing set", {}, {}, false},
        {"GTK animations off", "[Settings]\ngtk-enable-animations=false\n", {}, true},
        {"GTK animations off as 0", "[Settings]\ngtk-enable-animations=0\n", {}, true},
        {"GTK animations on", "[Settings]\ngtk-enable-animations=true\n", {}, false},
        {"KDE at instant speed", {}, "[KDE]\nAnimationDurationFactor=0\n", true},
        {"KDE at half speed", {}, "[KDE]\nAnimationDurationFactor=0.5\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        // An empty text writes no file, so "nothing set" covers missing files rather than empty
        // ones.
        if (!c.gtk.isEmpty())
            write(config, "gtk-3.0/settings.ini", c.gtk);
        if (!c.kde.isEmpty())
            write(config, "kdeglobals", c.kde);
        EXPECT_EQ(ReducedMotion::isOnIn(config.path()), c.reduced);
    }
}
