#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "shell/SingleInstance.h"

class NotebookStore;
class QMessageBox;
class StoreOpener;

// The first step of every launch: the store opened under its lock before anything else runs. A launch that finds
// the store held hands its request to the copy that holds it, or, when that copy can't be reached (another
// session, another runtime folder), says so and ends; it never opens the store a second time. A damaged file is
// named, and on the user's word kept aside for a fresh store. Every question is asked without blocking.
class StoreLauncher : public QObject {
    Q_OBJECT

public:
    inline static const QString heldElsewhereTitle
        = QStringLiteral(QT_TRANSLATE_NOOP("StoreLauncher", "Numbrook is already open elsewhere"));
    inline static const QString damagedTitle
        = QStringLiteral(QT_TRANSLATE_NOOP("StoreLauncher", "The notebook store is damaged"));
    inline static const QString unopenableTitle
        = QStringLiteral(QT_TRANSLATE_NOOP("StoreLauncher", "Couldn't open the notebook store"));
    inline static const QString startFreshText
        = QStringLiteral(QT_TRANSLATE_NOOP("StoreLauncher", "Keep It Aside and Start Fresh"));
    inline static const QString quitText = QStringLiteral(QT_TRANSLATE_NOOP("StoreLauncher", "Quit"));

    struct Dependencies {
        StoreOpener& opener;
        // Null in test runs, which neither listen nor hand over.
        SingleInstance* instance;
        // What this launch asks of a copy already running.
        SingleInstance::Message message;
        // Takes the opened store; the application starts there.
        std::function<void(std::unique_ptr<NotebookStore> store)> opened;
        // Ends the launch with an exit status.
        std::function<void(int status)> finish;
        // The day a damaged file is named after.
        std::function<QDate()> today;
    };

    explicit StoreLauncher(Dependencies dependencies, QObject* parent = nullptr);
    ~StoreLauncher() override;

    void start();

    // The question or notice shown; null while none is.
    QMessageBox* dialog() const;

private:
    void handOverOrTell();
    void askAboutDamage();
    void startFresh();
    void tellUnopenable();
    void opened();
    // Makes `box` the one dialog shown.
    void show(QMessageBox* box);

    StoreOpener& m_opener;
    SingleInstance* m_instance;
    SingleInstance::Message m_message;
    std::function<void(std::unique_ptr<NotebookStore>)> m_opened;
    std::function<void(int)> m_finish;
    std::function<QDate()> m_today;
    QPointer<QMessageBox> m_dialog;
};
