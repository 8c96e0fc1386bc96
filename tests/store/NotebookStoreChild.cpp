// A process for the store tests to start, watch and kill:
//   type STORE COUNT INTERVAL_MS AUTOSAVE_MS
//                                 types COUNT characters into a new notebook, one per interval, never saving by
//                                 hand, the store saving each batch AUTOSAVE_MS after its first keystroke; prints
//                                 "saved N" after each write and "typed" when done, then idles.
//   open STORE                    opens the store the way the application does; prints "opened".
//   shared [ARGUMENTS...]         adds a notebook to the process's shared store, prints how many it holds, quits.
//   hold                          adds a notebook to the shared store, saves it, prints "holding", then idles.
#include "store/AppEnvironment.h"
#include "store/NotebookStore.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("Numbrook");
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);

    if (mode == "open") {
        AppEnvironment::openStoreOrExit(arguments.value(2));
        say("opened");
        return 0;
    }

    if (mode == "shared") {
        NotebookStore& store = AppEnvironment::sharedStore();
        store.insert(std::make_unique<Notebook>("Run", "", QDateTime::currentDateTimeUtc()));
        say(QByteArray::number(store.count()));
        // Left to the quit path to save.
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }

    if (mode == "hold") {
        NotebookStore& store = AppEnvironment::sharedStore();
        store.insert(std::make_unique<Notebook>("Held", "", QDateTime::currentDateTimeUtc()));
        if (!store.save())
            return 1;
        say("holding");
        return QCoreApplication::exec();
    }

    if (mode == "type") {
        NotebookStore* store = AppEnvironment::openStoreOrExit(arguments.value(2)).release();
        store->setParent(&application);
        store->setAutosaveDelay(arguments.value(5).toInt());
        const int count = arguments.value(3).toInt();
        Notebook* notebook = store->insert(std::make_unique<Notebook>("Typed", "", QDateTime::currentDateTimeUtc()));
        QObject::connect(store, &NotebookStore::saved, &application,
            [notebook] { say("saved " + QByteArray::number(notebook->text().size())); });
        auto* keys = new QTimer(&application);
        QObject::connect(keys, &QTimer::timeout, &application, [notebook, keys, count] {
            qsizetype typed = notebook->text().size();
            notebook->setText(notebook->text() + QChar(char16_t(u'a' + typed % 26)));
            if (typed + 1 == count) {
                keys->stop();
                say("typed");
            }
        });
        keys->start(arguments.value(4).toInt());
        return QCoreApplication::exec();
    }
    return 2;
}
