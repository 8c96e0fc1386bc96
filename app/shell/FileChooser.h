#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the user for a file without blocking the window; tests hand in their own answers.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // Calls `chosen` with the picked file, later, on the GUI thread; not at all when the user cancels.
    virtual void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) = 0;
    // Calls `chosen` with the picked folder, later, on the GUI thread; with an empty path when the user cancels.
    virtual void chooseFolder(QWidget* parent, const QString& title, std::function<void(const QString& path)> chosen)
        = 0;
};

// The desktop's open panel, for Markdown and plain-text files.
class DialogFileChooser : public FileChooser {
public:
    void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) override;
    void chooseFolder(QWidget* parent, const QString& title, std::function<void(const QString& path)> chosen) override;
};
