#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "screen/NotebookView.h"
#include "screen/Tour.h"
#include "services/RateService.h"
#include "services/UpdateCheck.h"
#include "store/AppSettings.h"
#include "store/NotebookStore.h"
#include "store/UserDefaults.h"
#include "tests/services/FakeHttpClient.h"

// Everything a notebook view works with, over temporary storage: an in-memory store, settings and tour progress in
// files of their own, a rate service and an update check that talk only to a fake network, and a URL opener and
// an announcer that only note what they were given.
struct ViewServices {
    QTemporaryDir home;
    FakeHttpClient http;
    std::unique_ptr<NotebookStore> store;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<QSettings> updateDefaults;
    std::unique_ptr<RateService> rates;
    std::unique_ptr<UpdateCheck> updates;
    std::unique_ptr<Tour> tour;
    QList<QUrl> opened;
    QStringList announced;

    ViewServices()
    {
        QString error;
        store = NotebookStore::open(QString::fromLatin1(NotebookStore::inMemoryPath), &error);
        settings = std::make_unique<AppSettings>(
            std::make_unique<QSettings>(home.filePath("settings.json"), UserDefaults::format()), QLocale("en_US"));
        updateDefaults = std::make_unique<QSettings>(home.filePath("updates.json"), UserDefaults::format());
        RateService::Dependencies rateDependencies;
        rateDependencies.http = &http;
        // No cache folder: the seeds are the rates, and no configuration is ever downloaded.
        rateDependencies.dataDirectory = QString();
        rateDependencies.schedule = [](std::chrono::milliseconds, QObject*, std::function<void()>) {};
        rates = std::make_unique<RateService>(RateService::Mode::Online, std::move(rateDependencies));
        UpdateCheck::Dependencies updateDependencies;
        updateDependencies.http = &http;
        updateDependencies.defaults = updateDefaults.get();
        updateDependencies.runningVersion = QStringLiteral("1.0.0");
        updates = std::make_unique<UpdateCheck>(std::move(updateDependencies));
        tour = std::make_unique<Tour>(std::make_unique<QSettings>(home.filePath("tour.json"), UserDefaults::format()));
    }

    NotebookView::Services services()
    {
        return {*store, *settings, *rates, *updates, *tour,
            [this](const QUrl& url) {
                opened.append(url);
                return true;
            },
            [this](QWidget*, const QString& text) { announced.append(text); }};
    }

    // Marks the update check as done just now, so showing a view makes no request.
    void checkedJustNow() { updateDefaults->setValue(UpdateCheck::checkedAtKey, QDateTime::currentDateTimeUtc()); }
};
