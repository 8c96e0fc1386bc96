#include "store/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(AppPaths, FindsTheWindowedApplicationByAnAbsolutePathOnly)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    fs::create_symlink("/opt/numbrook/bin/numbrook", folder / "installed");
    fs::create_symlink("bin/numbrook", folder / "relative");

    std::string error;
    EXPECT_EQ(AppPaths::windowedApplication(&error, folder / "installed"), "/opt/numbrook/libexec/numbrook-app");
    EXPECT_EQ(error, "");

    const std::pair<const char*, std::string> failures[] = {
        {"relative", "its own path bin/numbrook is not absolute"},
        {"missing", "can't read its own path from " + (folder / "missing").string() + ": No such file or directory"},
    };
    for (const auto& [link, message] : failures) {
        SCOPED_TRACE(link);
        error.clear();
        EXPECT_EQ(AppPaths::windowedApplication(&error, folder / link), fs::path());
        EXPECT_EQ(error, message);
    }
}

TEST(AppPaths, NumbrookStartsTheWindowedApplicationBesideItWithItsArguments)
{
    // A copy of `numbrook` with a stand-in for the windowed application, started from another folder. It is
    // installed in the build tree, where programs may run (some systems mount the temporary folder noexec).
    QTemporaryDir install(QDir::current().filePath("AppPathsTest-XXXXXX"));
    QTemporaryDir elsewhere;
    const QDir root(install.path());
    ASSERT_TRUE(root.mkpath("bin") && root.mkpath("libexec"));
    ASSERT_TRUE(QFile::copy(NUMBROOK_BINARY, root.filePath("bin/numbrook")));
    QFile standIn(root.filePath("libexec/numbrook-app"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\necho \"$0 $*\"\n");
    standIn.close();
    ASSERT_TRUE(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess process;
    process.setWorkingDirectory(elsewhere.path());
    process.start(root.filePath("bin/numbrook"), {"--quick-calc", "-uitesting-store", "two words"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput().toStdString(),
        root.filePath("libexec/numbrook-app").toStdString() + " --quick-calc -uitesting-store two words\n");
}
