// The quick calculator as a person meets it: from sending Ctrl+Alt+= to the X server to the popup on screen with
// its line evaluated, over RUNS openings (each with its fresh session), then the median and the spread. The key
// goes through the real grab; run by bench/quick-calc.sh under Xvfb.
#include "shell/MenuBarController.h"
#include "shell/TrayIcon.h"
#include "shell/XcbHotKey.h"
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/ResultChip.h"
#include "store/AppSettings.h"
#include "store/NotebookSession.h"
#include "store/RateService.h"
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
    void setShown(bool) override {}
    QRect geometry() const override { return {}; }
    void setMenu(QMenu*) override {}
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

    MenuBarController controller({settings, rates, {}, {}, {}, {}, std::make_unique<NoTray>(),
        std::make_unique<XcbHotKey>()});
    if (controller.hotKeyStatus() != HotKeyStatus::Grabbed) {
        std::fprintf(stderr, "Ctrl+Alt+= could not be taken\n");
        return 1;
    }
    QuickCalcView* view = controller.view();
    auto evaluatedOnScreen = [view] {
        ResultChip* chip = view->editor()->textView()->chipForLine(1);
        return view->isVisible() && view->windowHandle() && view->windowHandle()->isExposed() && chip
            && chip->display().text == QLatin1String("5,000");
    };

    std::vector<double> figures;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(0);
    auto next = [&] {
        view->hide();
        // A pause between openings, as between a person's uses, so the last one's engine has ended.
        QTimer::singleShot(300, &app, [&] {
            clock.start();
            QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+equal")});
            poll.start();
        });
    };
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!evaluatedOnScreen())
            return;
        poll.stop();
        // What is on screen has been painted once the events queued with it are done.
        QApplication::processEvents();
        figures.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (int(figures.size()) < runs) {
            next();
            return;
        }
        std::sort(figures.begin(), figures.end());
        std::printf("hot_key_to_evaluated_popup_ms median %.1f (min %.1f, max %.1f, %d runs)\n",
            figures[figures.size() / 2], figures.front(), figures.back(), runs);
        QApplication::quit();
    });
    next();
    return QApplication::exec();
}
