// The titles the desktop shows, read back from a real X server: run by tools/under-xvfb.sh on an Xvfb of its own.
#include <QProcess>
#include <QTest>

#include "shell/MenuBarController.h"
#include "shell/NotebookApp.h"
#include "shell/QuickCalcView.h"
#include "tests/QueuedCalls.h"
#include "tests/shell/FakeTray.h"
#include "tests/shell/ShellFixture.h"

namespace {

// The window's name as other programs read it from the X server.
QString shownTitle(const QWidget& window)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"getwindowname", QString::number(window.winId())});
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
        return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

} // namespace

class TestWindowTitles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (tools/under-xvfb.sh starts one)");
        NotebookApp::applyDesktopIdentity();
    }

    void theDesktopShowsTheTitlesAsTheyAre()
    {
        ShellFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        AWAIT_COMPARE(shownTitle(*window), QStringLiteral("Numbrook: Calculation Notebook"));

        auto icon = std::make_unique<FakeTrayIcon>();
        MenuBarController controller(MenuBarController::Dependencies {*fixture.view.settings, *fixture.view.rates, {},
            {}, {}, {}, std::move(icon), std::make_unique<FakeHotKeyGrab>()});
        controller.toggleQuickCalculator();
        QVERIFY(QTest::qWaitForWindowExposed(controller.view()));
        AWAIT_COMPARE(shownTitle(*controller.view()), QStringLiteral("Numbrook calculator"));
    }
};

QTEST_MAIN(TestWindowTitles)
#include "TestWindowTitles.moc"
