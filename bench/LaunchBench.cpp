// Launch of the windowed application as a person sees it: from the moment the process is started (the caller
// passes that instant, in nanoseconds since the epoch, as the first argument) to the first window on screen with
// "Welcome" evaluated; then the resident memory with that one window 2 s later. Run by bench/launch.sh under Xvfb,
// with a fresh data folder each time, exactly as a first launch.
#include "screen/Tour.h"
#include "services/NetworkHttpClient.h"
#include "services/RateService.h"
#include "services/UpdateCheck.h"
#include "shell/FileChooser.h"
#include "shell/MainWindow.h"
#include "shell/NotebookApp.h"
#include "store/AppEnvironment.h"
#include "store/AppPaths.h"
#include "store/AppSettings.h"
#include "store/LaunchFlags.h"
#include "store/NotebookSession.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: LaunchBench START_NS\n");
        return 2;
    }
    const qint64 startedNs = std::strtoll(argv[1], nullptr, 10);

    AppPaths::applyNames();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const LaunchFlags& flags = LaunchFlags::current();
    NotebookStore& store = AppEnvironment::sharedStore();
    RateService::Dependencies rateDependencies;
    rateDependencies.http = &NetworkHttpClient::shared();
    rateDependencies.dataDirectory = AppPaths::dataDirectory();
    // No fetch: the launch is timed, not the network.
    RateService rates(RateService::Mode::Offline, std::move(rateDependencies));
    DialogFileChooser files;
    NotebookApp notebookApp({{store, AppSettings::shared(), rates, UpdateCheck::shared(), Tour::shared()}, flags, files,
        {}, [] { QApplication::quit(); }});
    notebookApp.start();

    MainWindow* window = notebookApp.windows().first();
    QObject::connect(window->session(), &NotebookSession::outputChanged, &app, [&] {
        static bool told = false;
        if (told || !window->isVisible())
            return;
        told = true;
        std::printf("launch_to_evaluated_ms %.1f\n", double(nowNs() - startedNs) / 1e6);
        QTimer::singleShot(2000, &app, [] {
            std::printf("rss_after_2s_mb %ld\n", residentMegabytes());
            QApplication::quit();
        });
    });
    return QApplication::exec();
}
