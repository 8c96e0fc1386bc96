#include "shell/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondCopyHandsItsRequestToTheFirst()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.claim());
        QSignalSpy received(&first, &SingleInstance::messageReceived);

        SingleInstance second(dir.path());
        QVERIFY(!second.claim());
        QVERIFY(second.send(SingleInstance::Message::OpenWindow));
        QVERIFY(received.wait(2000));
        QCOMPARE(received.at(0).at(0).value<SingleInstance::Message>(), SingleInstance::Message::OpenWindow);
    }

    void unknownMessagesAreIgnored()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.claim());
        QSignalSpy received(&first, &SingleInstance::messageReceived);

        for (QByteArray junk : {QByteArray("rm -rf /\n"), QByteArray(4096, 'x'), QByteArray("open-window")}) {
            QLocalSocket socket;
            socket.connectToServer(QDir(dir.path()).filePath("numbrook.socket"));
            QVERIFY(socket.waitForConnected(1000));
            socket.write(junk);
            QVERIFY(socket.waitForBytesWritten(1000));
            // A whole line, or more than a message can hold, and the first copy hangs up on its own; an unfinished
            // line waits for the sender to go.
            if (junk.endsWith('\n') || junk.size() > 64)
                QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
            else
                socket.disconnectFromServer();
        }
        // A real message after the junk is the first to arrive.
        SingleInstance second(dir.path());
        QVERIFY(!second.claim());
        QVERIFY(second.send(SingleInstance::Message::ToggleQuickCalculator));
        QVERIFY(received.wait(2000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).value<SingleInstance::Message>(), SingleInstance::Message::ToggleQuickCalculator);
    }

    void lockIsFreedWhenTheFirstCopyEnds()
    {
        QTemporaryDir dir;
        {
            SingleInstance first(dir.path());
            QVERIFY(first.claim());
        }
        SingleInstance next(dir.path());
        QVERIFY(next.claim());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
