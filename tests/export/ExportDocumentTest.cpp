/*
 * Checks writing an export to disk and choosing its file name. write returns an empty optional on
 * success and a message otherwise, so the tests compare with std::nullopt and then look at the
 * folder itself. Each test that writes has its own temporary directory, removed when the test
 * ends.
 */
#include "export/ExportDocument.h"

#include "store/Notebook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so only a comparison with non-empty bytes proves
// that it exists.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // WriteOnly empties an existing file. Buffered data is flushed when the QFile is destroyed on
    // return.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

TEST(ExportDocument, WritesTheBytesAndReplacesAnOldFile)
{
    QTemporaryDir directory;
    const QString path = directory.filePath("Budget.md");
    // The old text has 31 bytes and the new one 9, so writing over it without truncation would
    // leave a tail.
    ASSERT_TRUE(writeFile(path, "an older and much longer export"));
    EXPECT_EQ(ExportDocument("# Budget\n").write(path), std::nullopt);
    EXPECT_EQ(contents(path), QByteArray("# Budget\n"));
    // Catches a temporary file left behind under another visible name.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList {"Budget.md"});
}

TEST(ExportDocument, NewFilesGetTheUsualPermissions)
{
    QTemporaryDir directory;
    const QString path = directory.filePath("Budget.csv");
    // The mask belongs to the whole process, so it is put back right after the write. With 022, a
    // file created as 0666 ends up 0644, readable by others.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(ExportDocument("a").write(path), std::nullopt);
    ::umask(mask);
    EXPECT_TRUE(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));
}

TEST(ExportDocument, WithoutBytesItWritesNothing)
{
    QTemporaryDir directory;
    const QString fresh = directory.filePath("fresh.pdf");
    EXPECT_NE(ExportDocument({}).write(fresh), std::nullopt);
    EXPECT_FALSE(QFile::exists(fresh));

    const QString existing = directory.filePath("existing.pdf");
    ASSERT_TRUE(writeFile(existing, "%PDF-1.4 earlier"));
    EXPECT_NE(ExportDocument({}).write(existing), std::nullopt);
    EXPECT_EQ(contents(existing), QByteArray("%PDF-1.4 earlier"));
}

TEST(ExportDocument, AFailedWriteSaysWhy)
{
    QTemporaryDir directory;
    // A directory bearing the target's name makes the second write fail; the first fails on its
    // missing parent.
    ASSERT_TRUE(QDir(directory.path()).mkdir("Budget.txt"));
    for (const char* name : {"missing/Budget.txt", "Budget.txt"}) {
        SCOPED_TRACE(name);
        auto failure = ExportDocument("text").write(directory.filePath(name));
        // Fatal, because the next check dereferences the optional.
        ASSERT_NE(failure, std::nullopt);
        EXPECT_FALSE(failure->isEmpty());
    }
    EXPECT_TRUE(QFileInfo(directory.filePath("Budget.txt")).isDir());
}

TEST(ExportDocument, SuggestedFileNameIsTheTitleMadeSafe)
{
    // Three emoji of 4 bytes and two joiners of 3 make 18 bytes. Eleven families take 198 and a
    // twelfth would make 216; é takes 2 bytes, so 100 of them make 200.
    const QString family = QStringLiteral("👨‍👩‍👧");
    const std::pair<QString, QString> table[] = {
        {"Budget 2024", "Budget 2024"},
        {" \t ", "Untitled"},
        {"  Rent\t", "Rent"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {QString::fromUtf16(u"a\u0000b", 3), "a-b"},
        {"a\tb\x1b[1m\x7f", "a-b-[1m-"},
        {".profile", "profile"},
        {"...", "Untitled"},
        {". . Notes", ". Notes"},
        {QString(300, u'é'), QString(100, u'é')},
        // Whole characters only: a family emoji takes 18 bytes.
        {family.repeated(20), family.repeated(11)},
    };
    for (const auto& [title, name] : table) {
        SCOPED_TRACE(title.toStdString());
        Notebook notebook(title, QString(), QDateTime::currentDateTimeUtc());
        EXPECT_EQ(ExportDocument::suggestedFileName(&notebook), name);
        EXPECT_LE(name.toUtf8().size(), ExportDocument::maxFileNameBytes);
    }
    EXPECT_EQ(ExportDocument::suggestedFileName(nullptr), QStringLiteral("Notebook"));
}

} // namespace
