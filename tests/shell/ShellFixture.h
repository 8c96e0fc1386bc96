#pragma once

#include <QTest>

#include "shell/FileChooser.h"
#include "shell/MainWindow.h"
#include "store/LaunchFlags.h"
#include "tests/screen/ViewServices.h"

#include <memory>

// Hands the window the path a test chose, as if the user had picked it.
class FakeFileChooser : public FileChooser {
public:
    QString answer;
    int asked = 0;
    // The folder picked; empty: the user cancels.
    QString folderAnswer;
    int foldersAsked = 0;

    void chooseImportFile(QWidget*, std::function<void(const QString&)> chosen) override
    {
        ++asked;
        if (!answer.isEmpty())
            chosen(answer);
    }

    void chooseFolder(QWidget*, const QString&, std::function<void(const QString&)> chosen) override
    {
        ++foldersAsked;
        chosen(folderAnswer);
    }
};

// What a notebook window works with, made afresh for each test: the notebook view's services over temporary
// storage and a fake network, the launch flags of a normal run, and a file chooser the test answers.
struct ShellFixture {
    ViewServices view;
    NotebookStore* store;
    QTemporaryDir& home;
    LaunchFlags flags;
    FakeFileChooser files;

    ShellFixture()
        : store(view.store.get())
        , home(view.home)
        , flags(QStringList {"numbrook"})
    {
        view.checkedJustNow();
    }

    MainWindow::Services services() { return {view.services(), flags, files, {}, {}}; }

    std::unique_ptr<MainWindow> openWindow()
    {
        auto window = std::make_unique<MainWindow>(services());
        window->show();
        return window;
    }

    // A notebook created `minutesAgo`; the sidebar shows the newest first.
    Notebook* add(const QString& title, const QString& text = QString(), int minutesAgo = 0)
    {
        return store->insert(
            std::make_unique<Notebook>(title, text, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo)));
    }
};
