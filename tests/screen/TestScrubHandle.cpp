/*
 * Drives a ScrubHandle with simulated mouse events and checks the signals it sends, its rounding
 * of distances to steps and the pixels it paints. Each test, and each data row, gets a new 200 by
 * 80 window with the handle as its child at (50, 30). Presses and moves are given in the handle's
 * own coordinates, while the expected drag values are in the window's, so the handle's position
 * enters every drag sum.
 */
#include "screen/ScrubHandle.h"

#include <memory>

#include <QSignalSpy>
#include <QTest>

#include "screen/AppColors.h"

class TestScrubHandle : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    // Borrowed: the window owns the handle as its child and deletes it in cleanup(), so this
    // pointer is good only from init() to cleanup().
    ScrubHandle* m_handle = nullptr;

    // Squared distance between two colours, to tell which of two a blended pixel is nearer to.
    static int distance(QColor a, QColor b)
    {
        // No square root is needed, since only the order of two distances matters. The largest
        // value, black against white, is 3 * 255 * 255 = 195075, which fits an int.
        int red = a.red() - b.red(), green = a.green() - b.green(), blue = a.blue() - b.blue();
        return red * red + green * green + blue * blue;
    }

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(200, 80);
        m_handle = new ScrubHandle(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_handle->isHidden()); // shown only under a number
        m_handle->move(50, 30);
        m_handle->show();
    }

    void cleanup() { m_window.reset(); }

    void dragReportsTheDistanceInWindowCoordinates()
    {
        QSignalSpy began(m_handle, &ScrubHandle::dragBegan);
        QSignalSpy moved(m_handle, &ScrubHandle::dragMoved);
        QSignalSpy ended(m_handle, &ScrubHandle::dragEnded);

        QTest::mousePress(m_handle, Qt::LeftButton, {}, QPoint(5, 7));
        QCOMPARE(began.count(), 1);
        QVERIFY(m_handle->isDragging());
        // The handle stands at x 50 and is pressed at its own x 5, so the drag starts at 50 + 5 =
        // 55 in the window.
        QCOMPARE(m_handle->startX(), 55.0);

        QTest::mouseMove(m_handle, QPoint(17, 7));
        // The editor moves the handle while the number under it changes width; the distance must not jump.
        m_handle->move(80, 30);
        // The handle now stands at 80, so the pointer is at 80 - 40 = 40 in the window and the
        // distance is 40 - 55 = -15. Measured inside the handle it would come out as -40 - 5 =
        // -45.
        QTest::mouseMove(m_handle, QPoint(-40, 7));
        QTest::mouseRelease(m_handle, Qt::LeftButton, {}, QPoint(-40, 7));

        // One signal for each mouse move: neither moving the handle nor the release may add one.
        // The first distance is 50 + 17 - 55 = 12.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.at(0).at(0).toReal(), 12.0);
        QCOMPARE(moved.at(1).at(0).toReal(), -15.0);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_handle->isDragging());
        QCOMPARE(began.count(), 1);
    }

    void onlyTheLeftButtonDrags()
    {
        QSignalSpy began(m_handle, &ScrubHandle::dragBegan);
        QSignalSpy moved(m_handle, &ScrubHandle::dragMoved);
        QTest::mousePress(m_handle, Qt::RightButton, {}, QPoint(5, 7));
        QTest::mouseMove(m_handle, QPoint(20, 7));
        QTest::mouseRelease(m_handle, Qt::RightButton, {}, QPoint(20, 7));
        QCOMPARE(began.count(), 0);
        QCOMPARE(moved.count(), 0);
        QVERIFY(!m_handle->isDragging());
    }

    void hidingTheHandleEndsTheDrag()
    {
        // A hidden widget never receives the release; without this the editor would wait for it forever.
        QSignalSpy ended(m_handle, &ScrubHandle::dragEnded);
        QTest::mousePress(m_handle, Qt::LeftButton, {}, QPoint(5, 7));
        m_handle->hide();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_handle->isDragging());
        m_handle->show();
        // A release that arrives after the drag has ended must not report a second end.
        QTest::mouseRelease(m_handle, Qt::LeftButton, {}, QPoint(5, 7));
        QCOMPARE(ended.count(), 1);
    }

    void stepsRoundHalvesAwayFromZero_data()
    {
        QTest::addColumn<qreal>("distance");
        // The streamed values must have exactly the column's type, hence qint64(0) and not a plain
        // 0, which would be an int.
        QTest::addColumn<qint64>("steps");
        QTest::addRow("still") << 0.0 << qint64(0);
        QTest::addRow("under half a step") << 2.4 << qint64(0);
        // The rows fit steps of 5 pixels: 2.5 / 5 is exactly half a step and already counts as
        // one, while 2.4 / 5 = 0.48 counts as none.
        QTest::addRow("half a step") << 2.5 << qint64(1);
        QTest::addRow("12 right") << 12.0 << qint64(2);
        QTest::addRow("12.5 right") << 12.5 << qint64(3);
        // -7.5 / 5 = -1.5 goes to -2; rounding halves upwards would give -1.
        QTest::addRow("7.5 left") << -7.5 << qint64(-2);
        QTest::addRow("12 left") << -12.0 << qint64(-2);
    }

    void stepsRoundHalvesAwayFromZero()
    {
        QFETCH(qreal, distance);
        QFETCH(qint64, steps);
        QCOMPARE(ScrubHandle::stepsForDistance(distance), steps);
    }

    void drawsAnAccentPillWithTheArrowCutOut_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("base");
        QTest::addRow("light") << QColor(0xef, 0xef, 0xef) << QColor(Qt::white);
        QTest::addRow("dark") << QColor(0x35, 0x35, 0x35) << QColor(0x1e, 0x1e, 0x1e);
    }

    void drawsAnAccentPillWithTheArrowCutOut()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, base);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Base, base);
        m_handle->setPalette(palette);
        // Resolved against the palette the handle was given, so the expected colour follows the
        // light or dark row.
        QColor accent = AppColors::appAccent().resolved(palette);

        QImage image = m_handle->grab().toImage();
        // grab() gives device pixels, so this comparison needs a screen scale of 1.
        QCOMPARE(image.size(), QSize(ScrubHandle::widthPx, ScrubHandle::heightPx));
        QCOMPARE(image.pixelColor(13, 2).rgb(), accent.rgb()); // above the shaft
        QColor shaft = image.pixelColor(13, 7);
        // Smoothed edges can blend the arrow's pixels with the pill, so the test asks only which
        // of the two colours is nearer, not for an exact match.
        QVERIFY(distance(shaft, base) < distance(shaft, accent));
        QColor leftTip = image.pixelColor(6, 6);
        QVERIFY(distance(leftTip, base) < distance(leftTip, accent));
    }
};

QTEST_MAIN(TestScrubHandle)
#include "TestScrubHandle.moc"
