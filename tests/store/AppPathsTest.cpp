#include "store/AppPaths.h"

#include "tests/WrittenFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

TEST(AppPaths, TheSocketNeverGoesWhereAnotherUserCanWrite)
{
    QTemporaryDir dir;
    const QString fallback = dir.filePath("cache/Numbrook");
    auto folder = [&](const QString& name, mode_t mode) {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    const QString privateRuntime = folder("run/private", 0700);
    QFile file(dir.filePath("a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    const std::pair<QString, QString> runtimes[] = {
        {privateRuntime, privateRuntime},
        {QString(), fallback},
        {folder("tmp", 01777), fallback},
        {folder("run/group", 0770), fallback},
        {folder("run/readable", 0755), fallback},
        {dir.filePath("missing"), fallback},
        {file.fileName(), fallback},
        {"run/private", fallback},
    };
    for (const auto& [runtime, chosen] : runtimes) {
        SCOPED_TRACE(runtime.toStdString());
        EXPECT_EQ(AppPaths::socketDirectory(runtime, fallback), chosen);
    }
    // The fallback is made the user's alone, also when something opened it up.
    EXPECT_EQ(WrittenFiles::modeOf(fallback), 0700);
    ::chmod(QFile::encodeName(fallback).constData(), 0733);
    EXPECT_EQ(AppPaths::socketDirectory(QString(), fallback), fallback);
    EXPECT_EQ(WrittenFiles::modeOf(fallback), 0700);

    // One that belongs to another user is never used, whatever its mode; only root can make one to try.
    if (::geteuid() == 0) {
        const QString foreign = folder("run/foreign", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_EQ(AppPaths::socketDirectory(foreign, fallback), fallback);
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        EXPECT_EQ(AppPaths::socketDirectory(foreign, fallback), QString());
    }
}
