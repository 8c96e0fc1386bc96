#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class FileChooser;
class NotebookStore;
class QMessageBox;
class QWidget;

// Stands between a quit and notebooks the store could not save: the application ends only once every change is
// on disk, or once the user has said what becomes of those that are not: saved as text files in a folder they
// pick, or lost on purpose. Losing them is never the default, and nothing waits in a nested loop. When the system
// ends the application without waiting for an answer, they are kept as text files in a private folder of its own.
class QuitGuard : public QObject {
    Q_OBJECT

public:
    inline static const QString title
        = QStringLiteral(QT_TRANSLATE_NOOP("QuitGuard", "Some notebooks couldn't be saved"));
    inline static const QString tryAgainText = QStringLiteral(QT_TRANSLATE_NOOP("QuitGuard", "Try Again"));
    inline static const QString saveAsTextText
        = QStringLiteral(QT_TRANSLATE_NOOP("QuitGuard", "Save as Text Files\u2026"));
    inline static const QString quitAnywayText = QStringLiteral(QT_TRANSLATE_NOOP("QuitGuard", "Quit Without Saving"));
    inline static const QString cancelText = QStringLiteral(QT_TRANSLATE_NOOP("QuitGuard", "Cancel"));
    inline static const QString folderTitle = QStringLiteral(QT_TRANSLATE_NOOP("QuitGuard", "Save Unsaved Notebooks"));

    // `rescueFolder`: where the unsaved notebooks go as text files when the application must end without an answer.
    QuitGuard(NotebookStore& store, FileChooser& files, QString rescueFolder, QObject* parent = nullptr);
    ~QuitGuard() override;

    // True when the application may end now: what was pending has been saved, nothing was, or the user has already
    // decided. Otherwise asks over `window` and calls `proceed` later, once the answer allows; Cancel drops it.
    bool check(QWidget* window, std::function<void()> proceed);

    // The question while it is shown; null otherwise.
    QMessageBox* dialog() const;
    // Whether an end waits for the user's answer: the question is up, or the folder for the text files is asked.
    bool isAsking() const;

    // The end that cannot wait for the user, the system's: the unsaved notebooks are written as text files into the
    // rescue folder, made private, the question goes, and what waited on it goes ahead. Also with no question up.
    void rescue();

signals:
    // The question is gone: `goesOn` when the end it held back may go ahead, false when the user cancelled it.
    void answered(bool goesOn);

private:
    void ask();
    void chooseFolder();
    // The user's answer allows the end: `proceed` goes ahead.
    void release();

    NotebookStore& m_store;
    FileChooser& m_files;
    QPointer<QWidget> m_window;
    std::function<void()> m_proceed;
    QString m_rescueFolder;
    QPointer<QMessageBox> m_dialog;
    // Why the changes aren't on disk, in the words of what failed last.
    QString m_problem;
    // The user's answer stands for the rest of the run: the quit that follows asks no more.
    bool m_released = false;
    bool m_asking = false;
};
