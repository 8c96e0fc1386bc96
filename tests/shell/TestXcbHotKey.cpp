// Ctrl+Alt+= taken from a real X server: run by tools/under-xvfb.sh on an Xvfb of its own, keys sent with xdotool.
#include "shell/XcbHotKey.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "shell/MenuBarController.h"
#include "tests/QueuedCalls.h"
#include "tests/screen/ViewServices.h"
#include "tests/shell/FakeTray.h"

namespace {

void xdotool(const QStringList& arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

} // namespace

class TestXcbHotKey : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ViewServices> m_services;
    std::unique_ptr<MenuBarController> m_controller;
    // The controller's key, which it owns.
    XcbHotKey* m_hotKey = nullptr;
    // A lock key the test turned on, turned off again whatever the outcome.
    QString m_lockOn;
    bool m_layoutChanged = false;

    QuickCalcView* popup() const { return m_controller->view(); }

    // A controller over the X server's real grab, with no tray (Xvfb has none).
    void makeController()
    {
        auto icon = std::make_unique<FakeTrayIcon>();
        icon->available = false;
        auto hotKey = std::make_unique<XcbHotKey>();
        m_hotKey = hotKey.get();
        m_controller = std::make_unique<MenuBarController>(MenuBarController::Dependencies {
            *m_services->settings, *m_services->rates, {}, {}, {}, {}, std::move(icon), std::move(hotKey)});
        QCOMPARE(m_controller->hotKeyStatus(), HotKeyStatus::Grabbed);
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (tools/under-xvfb.sh starts one)");
    }

    void init()
    {
        m_services = std::make_unique<ViewServices>();

        makeController();
    }

    void cleanup()
    {
        if (!m_lockOn.isEmpty())
            xdotool({"key", m_lockOn});
        m_lockOn.clear();
        if (m_layoutChanged)
            QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {"us"}), 0);
        m_layoutChanged = false;
        m_controller.reset();
        m_services.reset();
    }

    void theKeyOpensAndClosesThePopup_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("no lock") << QString();
        QTest::newRow("Num Lock on") << "Num_Lock";
        QTest::newRow("Caps Lock on") << "Caps_Lock";
    }

    void theKeyOpensAndClosesThePopup()
    {
        QFETCH(QString, lock);
        if (!lock.isEmpty()) {
            xdotool({"key", lock});
            m_lockOn = lock;
        }
        xdotool({"key", "ctrl+alt+equal"});
        AWAIT_VERIFY(popup()->isVisible());
        AWAIT_VERIFY(popup()->isActiveWindow());
        xdotool({"key", "ctrl+alt+equal"});
        AWAIT_VERIFY(!popup()->isVisible());
        xdotool({"key", "ctrl+alt+equal"});
        AWAIT_VERIFY(popup()->isVisible());
        xdotool({"key", "ctrl+alt+equal"});
        AWAIT_VERIFY(!popup()->isVisible());
    }

    void holdingTheKeyTogglesOnce()
    {
        QSignalSpy closed(popup(), &QuickCalcView::hidden);
        QSignalSpy repeats(m_hotKey, &XcbHotKey::repeated);
        xdotool({"keydown", "ctrl+alt+equal"});
        AWAIT_VERIFY(popup()->isVisible());
        // Held until the server's auto-repeat has sent several repeats.
        AWAIT_VERIFY(repeats.count() >= 3);
        xdotool({"keyup", "ctrl+alt+equal"});
        // The next press closes it; whatever the held key sent came before it.
        xdotool({"key", "ctrl+alt+equal"});
        AWAIT_VERIFY(!popup()->isVisible());
        QCOMPARE(closed.count(), 1);
    }

    void onAKeyboardWithEqualsOnShiftTheKeyTakesShift()
    {
        // German keyboards type "=" with Shift+0.
        if (QProcess::execute(QStringLiteral("setxkbmap"), {"de"}) != 0)
            QSKIP("setxkbmap cannot switch the layout here");
        m_layoutChanged = true;
        m_controller.reset();
        makeController();
        xdotool({"key", "ctrl+alt+shift+0"});
        AWAIT_VERIFY(popup()->isVisible());
        xdotool({"key", "ctrl+alt+shift+0"});
        AWAIT_VERIFY(!popup()->isVisible());
    }

    void aKeyHeldByAnotherProgramIsToldAndTakenOnceFree()
    {
        AppSettings& settings = *m_services->settings;
        settings.setUsesHotKey(false);
        // Given back: another client can take it now.
        XcbHotKey other;
        QCOMPARE(other.grab(), HotKeyStatus::Grabbed);

        QSignalSpy told(m_controller.get(), &TrayController::hotKeyStatusChanged);
        settings.setUsesHotKey(true);
        QCOMPARE(m_controller->hotKeyStatus(), HotKeyStatus::HeldElsewhere);
        QCOMPARE(told.count(), 1);
        // The other program has it: the key reaches it, not us.
        QSignalSpy otherPressed(&other, &HotKeyGrab::pressed);
        xdotool({"key", "ctrl+alt+equal"});
        QVERIFY(otherPressed.wait());
        QVERIFY(!popup()->isVisible());

        other.release();
        settings.setUsesHotKey(false);
        settings.setUsesHotKey(true);
        QCOMPARE(m_controller->hotKeyStatus(), HotKeyStatus::Grabbed);
        xdotool({"key", "ctrl+alt+equal"});
        AWAIT_VERIFY(popup()->isVisible());
    }
};

QTEST_MAIN(TestXcbHotKey)
#include "TestXcbHotKey.moc"
