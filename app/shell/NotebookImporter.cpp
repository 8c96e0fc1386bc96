#include "shell/NotebookImporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <string>
#include <variant>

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

// The whole file, or why it is refused.
std::variant<std::string, Refusal> readRegularFile(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer that may never come.
    Descriptor file {::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return Refusal::notAnExport;
    // Checked on what was opened, not on the name, which could have been swapped in between.
    struct stat status { };
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return Refusal::notAnExport;
    if (status.st_size > maxFileBytes)
        return Refusal::tooLarge;

    std::string contents;
    contents.resize(size_t(status.st_size) + 1);
    size_t filled = 0;
    // One byte more than allowed is asked for, so a file that grew since fstat is still refused.
    while (filled < contents.size()) {
        const ssize_t got = ::read(file.fd, contents.data() + filled, contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Refusal::notAnExport;
        }
        if (got == 0)
            break;
        filled += size_t(got);
        if (filled > size_t(maxFileBytes))
            return Refusal::tooLarge;
        if (filled == contents.size())
            contents.resize(std::min(contents.size() * 2, size_t(maxFileBytes) + 1));
    }
    contents.resize(filled);
    return contents;
}

} // namespace

Outcome readFile(const QString& path)
{
    Outcome outcome;
    auto contents = readRegularFile(path);
    if (auto* refusal = std::get_if<Refusal>(&contents))
        outcome.refusal = *refusal;
    else if (auto notebook = NotebookImport::parse(std::get<std::string>(contents)))
        outcome.notebook = Imported {QString::fromStdString(notebook->title), QString::fromStdString(notebook->text)};
    return outcome;
}

void readFiles(const QStringList& paths, QObject* context, std::function<void(QList<Outcome>)> done)
{
    QPointer<QObject> guard(context);
    // The answer goes through the application object, which outlives every window: `context` may go at any
    // moment while the worker reads, and is only looked at on its own thread.
    QObject* receiver = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([paths, guard, receiver, done = std::move(done)]() mutable {
        QList<Outcome> outcomes;
        for (const QString& path : paths) {
            outcomes.append(readFile(path));
            outcomes.back().fileName = QFileInfo(path).fileName();
        }
        QMetaObject::invokeMethod(
            receiver,
            [guard, done = std::move(done), outcomes = std::move(outcomes)] {
                if (guard)
                    done(outcomes);
            },
            Qt::QueuedConnection);
    });
}

QString refusalMessage(const QString& fileName, Refusal refusal)
{
    const QString quoted = QCoreApplication::translate("NotebookImporter", "\u201C%1\u201D").arg(fileName);
    if (refusal == Refusal::tooLarge)
        return QCoreApplication::translate("NotebookImporter", "%1 is larger than %2 MB, too large to import.")
            .arg(quoted, QString::number(maxFileBytes / (1024 * 1024)));
    return QCoreApplication::translate(
        "NotebookImporter", "%1 isn't a notebook exported from Numbrook as Markdown or plain text.")
        .arg(quoted);
}

} // namespace NotebookImporter
