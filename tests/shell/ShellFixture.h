#pragma once

#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "shell/FileChooser.h"
#include "shell/MainWindow.h"
#include "store/AppSettings.h"
#include "store/LaunchFlags.h"
#include "store/NotebookStore.h"
#include "store/RateService.h"
#include "store/UserDefaults.h"

#include <memory>

// Hands the window the path a test chose, as if the user had picked it.
class FakeFileChooser : public FileChooser {
public:
    QString answer;
    int asked = 0;

    void chooseImportFile(QWidget*, std::function<void(const QString&)> chosen) override
    {
        ++asked;
        if (!answer.isEmpty())
            chosen(answer);
    }
};

// What a notebook window works with, made afresh for each test: an in-memory store, settings in a temporary file,
// an offline rate service over the seeds, and a file chooser the test answers.
struct ShellFixture {
    QTemporaryDir home;
    std::unique_ptr<NotebookStore> store;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<RateService> rates;
    LaunchFlags flags;
    FakeFileChooser files;
    int tourStarts = 0;

    ShellFixture()
        : flags(QStringList {"numbrook"})
    {
        QString error;
        store = NotebookStore::open(QString::fromLatin1(NotebookStore::inMemoryPath), &error);
        settings = std::make_unique<AppSettings>(
            std::make_unique<QSettings>(home.filePath("settings.json"), UserDefaults::format()), QLocale("en_US"));
        RateService::Dependencies dependencies;
        dependencies.dataDirectory = home.path();
        rates = std::make_unique<RateService>(RateService::Mode::Offline, std::move(dependencies));
    }

    MainWindow::Services services()
    {
        return {*store, *settings, *rates, flags, files, [this] { ++tourStarts; }, {}, {}};
    }

    std::unique_ptr<MainWindow> openWindow()
    {
        auto window = std::make_unique<MainWindow>(services());
        window->show();
        return window;
    }

    Notebook* add(const QString& title, const QString& text = QString(), int minutesAgo = 0)
    {
        return store->insert(std::make_unique<Notebook>(
            title, text, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo)));
    }
};
