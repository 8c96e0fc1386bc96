#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "CalcCore/NotebookOutput.h"
#include "CalcCore/ResultFormatter.h"
#include "store/LineDisplay.h"
#include "store/Notebook.h"

class AppSettings;
class CalcEditor;
class EditorController;
class NotebookSession;
class NotebookStore;

// The window of one notebook: the editor over the first notebook of the store (a new, empty one when the store
// has none), evaluated as it is typed and saved by the store as it changes.
class NotebookWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize {1000, 680};
    static constexpr QSize minimumSize {640, 400};

    // `dataDirectory` holds the cached currency rates.
    NotebookWindow(
        NotebookStore& store, AppSettings& settings, const QString& dataDirectory, QWidget* parent = nullptr);
    ~NotebookWindow() override;

    Notebook* notebook() const { return m_notebook; }
    CalcEditor* editor() const { return m_editor; }
    EditorController* controller() const { return m_controller; }
    NotebookSession* session() const { return m_session; }

    // Shows the window in front of the others, as a second launch asks.
    void bringForward();

    // The first live notebook, the most recently edited first; a new untitled one when there is none.
    static Notebook* firstNotebook(NotebookStore& store);

private:
    void textEdited(const QString& text);
    void showOutput();
    // Formats every row again, as after a change of the settings that format them.
    void showOutputAfresh();
    void notebookChanged();
    ResultFormatter formatter() const;

    AppSettings& m_settings;
    QPointer<Notebook> m_notebook;
    NotebookSession* m_session;
    EditorController* m_controller;
    CalcEditor* m_editor;
    // The rows shown and the output they were made from, so that a new output formats only the lines that changed.
    QList<LineDisplay> m_rows;
    std::shared_ptr<const NotebookOutput> m_shownOutput;
};
