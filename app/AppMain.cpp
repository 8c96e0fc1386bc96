#include "screen/Tour.h"
#include "shell/NotebookWindow.h"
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
    QApplication::setApplicationDisplayName(QStringLiteral("Numbrook"));

    // One copy per user: a second launch hands its request to the first and ends. Test runs keep to themselves,
    // with their own store, so they neither block nor are blocked by the user's copy.
    SingleInstance instance;
    if (!LaunchFlags::current().isUITesting() && !instance.claim()) {
        if (instance.send(SingleInstance::Message::OpenWindow))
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

    // The one rate service of the app, loaded from the caches or the seeds at once; it never fetches in
    // interface-testing runs.
    RateService::Dependencies rateDependencies;
    rateDependencies.http = &NetworkHttpClient::shared();
    rateDependencies.dataDirectory = AppPaths::dataDirectory();
    RateService rates(RateService::modeFor(LaunchFlags::current()), std::move(rateDependencies));

    NotebookWindow window({store, AppSettings::shared(), rates, UpdateCheck::shared(), Tour::shared()});
    QObject::connect(&instance, &SingleInstance::messageReceived, &window, [&window](SingleInstance::Message message) {
        if (message == SingleInstance::Message::OpenWindow)
            window.bringForward();
    });
    window.show();
    return QApplication::exec();
}
