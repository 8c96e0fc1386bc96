#include "shell/NotebookImporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NotebookImporter {

namespace {

// Closes the descriptor however reading ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::optional<std::string> readRegularFile(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer that may never come.
    Descriptor file {::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return std::nullopt;
    // Checked on what was opened, not on the name, which could have been swapped in between.
    struct stat status { };
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileBytes)
        return std::nullopt;

    std::string contents;
    contents.resize(size_t(status.st_size) + 1);
    size_t filled = 0;
    // One byte more than allowed is asked for, so a file that grew since fstat is still refused.
    while (filled < contents.size()) {
        const ssize_t got = ::read(file.fd, contents.data() + filled, contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += size_t(got);
        if (filled > size_t(maxFileBytes))
            return std::nullopt;
        if (filled == contents.size())
            contents.resize(std::min(contents.size() * 2, size_t(maxFileBytes) + 1));
    }
    contents.resize(filled);
    return contents;
}

} // namespace

std::optional<NotebookImport::Result> readFile(const QString& path)
{
    std::optional<std::string> contents = readRegularFile(path);
    if (!contents)
        return std::nullopt;
    return NotebookImport::parse(*contents);
}

void readFiles(const QStringList& paths, QObject* context, std::function<void(QList<Outcome>)> done)
{
    QPointer<QObject> guard(context);
    // The answer goes through the application object, which outlives every window: `context` may go at any
    // moment while the worker reads, and is only looked at on its own thread.
    QObject* receiver = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([paths, guard, receiver, done = std::move(done)]() mutable {
        QList<Outcome> outcomes;
        for (const QString& path : paths)
            outcomes.append({QFileInfo(path).fileName(), readFile(path)});
        QMetaObject::invokeMethod(
            receiver,
            [guard, done = std::move(done), outcomes = std::move(outcomes)] {
                if (guard)
                    done(outcomes);
            },
            Qt::QueuedConnection);
    });
}

QString refusalMessage(const QString& fileName)
{
    return QStringLiteral("\u201C") + fileName
        + QStringLiteral("\u201D isn't a notebook exported from Numbrook as Markdown or plain text.");
}

} // namespace NotebookImporter
