// The quick calculator as a person meets it: from starting `xdotool key ctrl+alt+equal` to the key reaching the
// app through the real grab, the popup on screen, and its lines evaluated in the opening's fresh session; over
// RUNS openings (default 20), the median and the spread of each. The first step is mostly xdotool's own start-up;
// the app's part is the difference between the first and the last. Run by bench/quick-calc.sh under Xvfb.
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/ResultChip.h"
#include "services/RateService.h"
#include "shell/MenuBarController.h"
#include "shell/TrayIcon.h"
#include "shell/XcbHotKey.h"
#include "store/AppSettings.h"
#include "store/NotebookSession.h"
#include "store/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Xvfb has no tray: the popup opens at the top right, as on a desktop without one.
class NoTray : public TrayIcon {
public:
    bool isAvailable() const override { return false; }
    bool isShown() const override { return false; }
    void setShown(bool) override { }
    QRect geometry() const override { return {}; }
    void setMenu(QMenu*) override { }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("RUNS") > 0 ? qEnvironmentVariableIntValue("RUNS") : 20;

    QTemporaryDir home;
    AppSettings settings(
        std::make_unique<QSettings>(home.filePath("settings.json"), UserDefaults::format()), QLocale("en_US"));
    settings.defaults().setValue(QuickCalcView::scratchKey, QStringLiteral("rent = 25000\n20% of rent"));
    RateService::Dependencies rateDependencies;
    rateDependencies.dataDirectory = home.path();
    RateService rates(RateService::Mode::Offline, std::move(rateDependencies));

    auto hotKey = std::make_unique<XcbHotKey>();
    XcbHotKey* key = hotKey.get();
    MenuBarController controller({settings, rates, {}, {}, {}, {}, std::make_unique<NoTray>(), std::move(hotKey)});
    if (controller.hotKeyStatus() != HotKeyStatus::Grabbed) {
        std::fprintf(stderr, "Ctrl+Alt+= could not be taken\n");
        return 1;
    }
    QuickCalcView* view = controller.view();
    auto exposed = [view] { return view->isVisible() && view->windowHandle() && view->windowHandle()->isExposed(); };
    auto evaluated = [view] {
        ResultChip* chip = view->editor()->textView()->chipForLine(1);
        return chip && chip->display().kind == LineDisplay::Kind::Value;
    };

    // Per opening: the key reaching the app, the popup on screen, and its lines evaluated in it.
    std::vector<double> delivered, shown, answered;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(0);
    auto elapsedMs = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    QObject::connect(key, &HotKeyGrab::pressed, &app, [&] { delivered.push_back(elapsedMs()); });
    auto next = [&] {
        view->hide();
        // A pause between openings, as between a person's uses, so the last one's engine has ended.
        QTimer::singleShot(300, &app, [&] {
            clock.start();
            QProcess::startDetached(
                QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+equal")});
            poll.start();
        });
    };
    auto report = [](const char* name, std::vector<double> figures) {
        std::sort(figures.begin(), figures.end());
        std::printf("%-30s median %6.1f ms (min %.1f, max %.1f, %zu runs)\n", name, figures[figures.size() / 2],
            figures.front(), figures.back(), figures.size());
    };
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        // This opening's key first, then its window on screen, then its lines evaluated in the new session.
        const size_t run = answered.size() + 1;
        if (delivered.size() < run)
            return;
        if (shown.size() < run) {
            if (!exposed())
                return;
            shown.push_back(elapsedMs());
        }
        if (!evaluated())
            return;
        poll.stop();
        // What is on screen has been painted once the events queued with it are done.
        QApplication::processEvents();
        answered.push_back(elapsedMs());
        if (int(answered.size()) < runs) {
            next();
            return;
        }
        report("key_reaches_app", delivered);
        report("popup_on_screen", shown);
        report("popup_with_lines_evaluated", answered);
        QApplication::quit();
    });
    next();
    return QApplication::exec();
}
