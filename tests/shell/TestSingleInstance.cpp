/*
 * Checks how two copies of the program find each other through a local socket whose path depends
 * on the store's path and a runtime folder. One SingleInstance listens and another sends, both in
 * this process and thread, so a message arrives when the test waits and the event loop turns.
 * Tests that open sockets use a runtime folder of their own and so do not meet.
 */
#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/QueuedCalls.h"

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    // Shared by the whole run, so folders made by one test are still there in the next.
    QTemporaryDir m_data;

    // Makes the folder but not the file; the tests need just a path whose folder exists.
    QString storePath(const QString& folder = "Numbrook") const
    {
        QDir(m_data.path()).mkpath(folder);
        return QDir(m_data.filePath(folder)).filePath("notebooks.sqlite");
    }

private slots:
    void laterLaunchHandsItsRequestToTheFirst()
    {
        QTemporaryDir runtime;
        SingleInstance first(storePath(), runtime.path());
        QVERIFY(first.listen());
        // Set up before the sending, so that the signal cannot be missed.
        QSignalSpy received(&first, &SingleInstance::messageReceived);

        SingleInstance later(storePath(), runtime.path());
        QVERIFY(later.send(SingleInstance::Message::OpenWindow));
        QVERIFY(received.wait(2000));
        QCOMPARE(received.at(0).at(0).value<SingleInstance::Message>(), SingleInstance::Message::OpenWindow);
    }

    void unknownMessagesAreIgnored()
    {
        QTemporaryDir runtime;
        SingleInstance first(storePath(), runtime.path());
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::messageReceived);

        // Three kinds of junk: a whole line that is no known message, far more bytes than a
        // message can hold, and a short line with no end.
        for (QByteArray junk : {QByteArray("rm -rf /\n"), QByteArray(4096, 'x'), QByteArray("open-window")}) {
            QLocalSocket socket;
            socket.connectToServer(first.socketPath());
            QVERIFY(socket.waitForConnected(1000));
            socket.write(junk);
            QVERIFY(socket.waitForBytesWritten(1000));
            // A whole line, or more than a message can hold, and the first copy hangs up on its own; an unfinished
            // line waits for the sender to go.
            if (junk.endsWith('\n') || junk.size() > 64)
                AWAIT_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
            else
                socket.disconnectFromServer();
        }
        // A real message after the junk is the first to arrive.
        SingleInstance later(storePath(), runtime.path());
        QVERIFY(later.send(SingleInstance::Message::ToggleQuickCalculator));
        QVERIFY(received.wait(2000));
        // A count of one shows that none of the junk came through as a message before it.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).value<SingleInstance::Message>(), SingleInstance::Message::ToggleQuickCalculator);
    }

    void eachStoreHasASocketOfItsOwn()
    {
        QTemporaryDir runtime;
        SingleInstance first(storePath(), runtime.path());
        SingleInstance other(storePath("Other"), runtime.path());
        QVERIFY(first.socketPath().startsWith(runtime.path() + "/numbrook-"));
        QVERIFY(first.socketPath() != other.socketPath());
        // The same folder reached through a link is the same store.
        QVERIFY(QFile::link(m_data.filePath("Numbrook"), m_data.filePath("Linked")));
        QCOMPARE(SingleInstance(m_data.filePath("Linked/notebooks.sqlite"), runtime.path()).socketPath(),
            first.socketPath());

        // A socket file left by a copy that crashed is replaced by the copy holding the store now.
        QFile leftover(first.socketPath());
        // Opening for writing creates an ordinary file where the socket is to go, which listen()
        // must clear away.
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QVERIFY(first.listen());
        QVERIFY(other.listen());
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QVERIFY(SingleInstance(storePath(), runtime.path()).send(SingleInstance::Message::OpenWindow));
        QVERIFY(received.wait(2000));
    }

    // An empty runtime folder gives an empty socket path, and both listen() and send() then answer
    // false.
    void withoutASafeFolderNothingListensOrIsReached()
    {
        SingleInstance nowhere(storePath(), QString());
        QVERIFY(nowhere.socketPath().isEmpty());
        QVERIFY(!nowhere.listen());
        QVERIFY(!nowhere.send(SingleInstance::Message::OpenWindow));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
