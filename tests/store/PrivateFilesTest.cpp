/*
 * Checks that folders and files made through PrivateFiles are open to their owner alone: mode 0700
 * for folders and 0600 for files. Each case makes a path, or loosens an existing one with
 * makeLoose, then calls PrivateFiles and reads the mode back from disk. Failures are expected as a
 * false result.
 */
#include "store/PrivateFiles.h"

#include "tests/WrittenFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using WrittenFiles::modeOf;

namespace {

class PrivateFilesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests never see each other's files.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    void makeLoose(const QString& name, bool folder)
    {
        if (folder)
            ASSERT_TRUE(QDir().mkpath(path(name)));
        else
            ASSERT_TRUE(PrivateFiles::write(path(name), "old"));
        // The mode is set outright, because write leaves a file at 0600 and the umask would affect
        // a new folder.
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), folder ? 0755 : 0644), 0);
    }
};

} // namespace

TEST_F(PrivateFilesTest, FoldersAreTheUsersAlone)
{
    EXPECT_TRUE(PrivateFiles::makeFolder(path("a/b/Numbrook")));
    EXPECT_EQ(modeOf(path("a/b/Numbrook")), 0700);

    // Made by an earlier version with the usual mode.
    makeLoose("Older", true);
    EXPECT_TRUE(PrivateFiles::makeFolder(path("Older")));
    EXPECT_EQ(modeOf(path("Older")), 0700);

    // A plain file in the folder's place and an empty path both fail.
    makeLoose("file", false);
    EXPECT_FALSE(PrivateFiles::makeFolder(path("file")));
    EXPECT_FALSE(PrivateFiles::makeFolder({}));
}

TEST_F(PrivateFilesTest, FilesAreTheUsersAlone)
{
    EXPECT_TRUE(PrivateFiles::write(path("rates.json"), "{}"));
    EXPECT_EQ(modeOf(path("rates.json")), 0600);

    makeLoose("rates-wider.json", false);
    // Writing over a loose file has to narrow its mode and also replace "old" with "new".
    EXPECT_TRUE(PrivateFiles::write(path("rates-wider.json"), "new"));
    EXPECT_EQ(modeOf(path("rates-wider.json")), 0600);
    QFile written(path("rates-wider.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");

    EXPECT_TRUE(PrivateFiles::makeFile(path("notebooks.sqlite")));
    EXPECT_EQ(modeOf(path("notebooks.sqlite")), 0600);
    makeLoose("loose", false);
    EXPECT_TRUE(PrivateFiles::restrictIfPresent(path("loose")));
    EXPECT_EQ(modeOf(path("loose")), 0600);
    // A missing file counts as success and is not created, hence the mode of -1.
    EXPECT_TRUE(PrivateFiles::restrictIfPresent(path("missing")));
    EXPECT_EQ(modeOf(path("missing")), -1);

    // Neither call creates missing parent folders.
    EXPECT_FALSE(PrivateFiles::write(path("no/such/folder/rates.json"), "{}"));
    EXPECT_FALSE(PrivateFiles::makeFile(path("no/such/folder/notebooks.sqlite")));
}
