/*
 * Checks how the installed programs find and start one another, and which folder may hold the
 * socket. The path test reads symlinks in a temporary folder as if each were the program's own
 * path. The two process tests build a bin and libexec tree with InstalledCopy, put echoing scripts
 * in place of real programs and compare what comes back through `numbrook`. The socket test offers
 * folders of various modes and owners and expects either the folder itself or the fallback.
 */
#include "store/AppPaths.h"
#include "store/ProgramPaths.h"

#include "tests/WrittenFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(AppPaths, FindsTheOtherProgramsByAnAbsolutePathOnly)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    // The link's text is what counts, so its target need not exist: /opt/numbrook/bin/numbrook
    // leads to the libexec folder beside bin.
    fs::create_symlink("/opt/numbrook/bin/numbrook", folder / "installed");
    fs::create_symlink("bin/numbrook", folder / "relative");

    std::string error;
    EXPECT_EQ(ProgramPaths::inLibexec(ProgramPaths::windowedApplication, &error, folder / "installed"),
        "/opt/numbrook/libexec/numbrook-app");
    EXPECT_EQ(error, "");

    const std::pair<const char*, std::string> failures[] = {
        {"relative", "its own path bin/numbrook is not absolute"},
        {"missing", "can't read its own path from " + (folder / "missing").string() + ": No such file or directory"},
    };
    for (const auto& [link, message] : failures) {
        SCOPED_TRACE(link);
        // Emptied so that the message of the case before can't pass for this one's.
        error.clear();
        EXPECT_EQ(ProgramPaths::inLibexec(ProgramPaths::windowedApplication, &error, folder / link), fs::path());
        EXPECT_EQ(error, message);
    }
}

// A copy of `numbrook` and of the command line's program, with a stand-in for the windowed application, in the
// build tree, where programs may run (some systems mount the temporary folder noexec).
class InstalledCopy {
public:
    // The tree is made under the current folder, with the X's replaced by a unique ending, and
    // goes away with the object. m_root is built from m_install's path, so m_install must stay
    // declared first.
    InstalledCopy()
        : m_install(QDir::current().filePath("AppPathsTest-XXXXXX"))
        , m_root(m_install.path())
    {
        m_root.mkpath("bin");
        m_root.mkpath("libexec");
        QFile::copy(NUMBROOK_BINARY, m_root.filePath("bin/numbrook"));
    }

    // A program that prints how it was started.
    void standIn(const QString& path) const
    {
        // The script prints its own path, a space and its arguments joined by spaces. Without
        // arguments the space remains, hence the " \n" expected of a bare start.
        QFile file(m_root.filePath(path));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\necho \"$0 $*\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void copy(const QString& from, const QString& path) const { QFile::copy(from, m_root.filePath(path)); }
    std::string path(const QString& path) const { return m_root.filePath(path).toStdString(); }

    // What `numbrook` with these arguments printed, started from another folder.
    std::string run(const QStringList& arguments) const
    {
        // A program that looked for libexec from the current folder instead of its own path would
        // find nothing here.
        QTemporaryDir elsewhere;
        QProcess process;
        process.setWorkingDirectory(elsewhere.path());
        process.start(m_root.filePath("bin/numbrook"), arguments);
        // The text returned for a failure matches no expected output, so the comparison fails and
        // shows what the program complained of.
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return "failed: " + process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().toStdString();
    }

private:
    QTemporaryDir m_install;
    QDir m_root;
};

TEST(AppPaths, NumbrookStartsTheWindowAtOnceAndHandsEveryOtherCommandLineOn)
{
    InstalledCopy copy;
    copy.standIn("libexec/numbrook-app");
    copy.standIn("libexec/numbrook-command");
    // Only an empty command line or a lone --quick-calc goes straight to the window; --quick-calc
    // with anything after it goes to the command line's program.
    const std::pair<QStringList, std::string> starts[] = {
        {{}, copy.path("libexec/numbrook-app") + " \n"},
        {{"--quick-calc"}, copy.path("libexec/numbrook-app") + " --quick-calc\n"},
        {{"calculate", "1 + 1"}, copy.path("libexec/numbrook-command") + " calculate 1 + 1\n"},
        {{"--quick-calc", "-uitesting"}, copy.path("libexec/numbrook-command") + " --quick-calc -uitesting\n"},
        {{"--help"}, copy.path("libexec/numbrook-command") + " --help\n"},
    };
    for (const auto& [arguments, printed] : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(copy.run(arguments), printed);
    }
}

TEST(AppPaths, TheCommandLineHandsTheWindowsArgumentsOnToIt)
{
    InstalledCopy copy;
    copy.standIn("libexec/numbrook-app");
    copy.copy(NUMBROOK_COMMAND_BINARY, "libexec/numbrook-command");
    EXPECT_EQ(copy.run({"--quick-calc", "-uitesting-store", "two words"}),
        copy.path("libexec/numbrook-app") + " --quick-calc -uitesting-store two words\n");
}

TEST(AppPaths, TheSocketNeverGoesWhereAnotherUserCanWrite)
{
    QTemporaryDir dir;
    const QString fallback = dir.filePath("cache/Numbrook");
    // The mode is set after the folder is made, because the umask would trim bits such as those of
    // 01777 or 0770 at creation.
    auto folder = [&](const QString& name, mode_t mode) {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    const QString privateRuntime = folder("run/private", 0700);
    QFile file(dir.filePath("a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    // A runtime folder is kept only if it is an absolute path to an existing folder closed to
    // group and others. Being readable is enough to lose it (0755), and the sticky bit of 01777
    // doesn't save it.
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
    // The fallback doesn't exist at first: the first case that needs it has it made, and later
    // ones find it there.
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
        // Mode 0700 would pass by itself, so only the owner can be the reason for turning this
        // folder down.
        const QString foreign = folder("run/foreign", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_EQ(AppPaths::socketDirectory(foreign, fallback), fallback);
        // With both folders owned by someone else there is no place left, and the answer is no
        // path at all.
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        EXPECT_EQ(AppPaths::socketDirectory(foreign, fallback), QString());
    }
}
