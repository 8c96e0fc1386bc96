#include "screen/Tour.h"
#include "shell/FileChooser.h"
#include "shell/MenuBarController.h"
#include "shell/NotebookApp.h"
#include "shell/SingleInstance.h"
#include "store/AppEnvironment.h"
#include "store/AppPaths.h"
#include "store/AppSettings.h"
#include "store/LaunchFlags.h"
#include "store/NetworkHttpClient.h"
#include "store/RateService.h"
#include "store/UpdateCheck.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

// The windowed application; `numbrook` starts it for every command line but "calculate".
int main(int argc, char* argv[])
{
    AppPaths::applyNames();
    QApplication app(argc, argv);
    NotebookApp::applyDesktopIdentity();
    // The application decides when to end: closing the last window may leave the tray running.
    QApplication::setQuitOnLastWindowClosed(false);

    // One copy per user: a second launch hands its request to the first and ends. Test runs keep to themselves,
    // with their own store, so they neither block nor are blocked by the user's copy.
    const LaunchFlags& flags = LaunchFlags::current();
    SingleInstance instance;
    // `--quick-calc` is what a desktop shortcut runs where no hot key can be taken (Wayland, a key held elsewhere).
    const bool quickCalc = QCoreApplication::arguments().contains(QStringLiteral("--quick-calc"));
    if (!flags.isUITesting() && !instance.claim()) {
        if (instance.send(
                quickCalc ? SingleInstance::Message::ToggleQuickCalculator : SingleInstance::Message::OpenWindow))
            return 0;
        std::cerr << "Numbrook is already running but does not answer.\n";
        return 1;
    }

    AppEnvironment::setStoreFailureNotice([](const QString& message) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Numbrook"), message);
        box.setTextFormat(Qt::PlainText); // the error may hold a path or SQLite's words, never markup
        box.exec();
    });
    NotebookStore& store = AppEnvironment::sharedStore();

    // The one rate service, loaded from the caches or the seeds at once; offline in interface-testing runs.
    RateService::Dependencies rateDependencies;
    rateDependencies.http = &NetworkHttpClient::shared();
    rateDependencies.dataDirectory = AppPaths::dataDirectory();
    RateService rates(RateService::modeFor(flags), std::move(rateDependencies));

    DialogFileChooser files;
    NotebookApp notebookApp({{store, AppSettings::shared(), rates, UpdateCheck::shared(), Tour::shared()}, flags, files,
        MenuBarController::forApplication, [] { QApplication::quit(); }});
    QObject::connect(&instance, &SingleInstance::messageReceived, &notebookApp, &NotebookApp::handleMessage);
    notebookApp.start();
    if (quickCalc)
        notebookApp.handleMessage(SingleInstance::Message::ToggleQuickCalculator);
    return QApplication::exec();
}
