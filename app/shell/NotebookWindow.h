#pragma once

#include <QPointer>
#include <QWidget>

#include "screen/NotebookView.h"
#include "store/Notebook.h"

class CalcEditor;
class EditorController;
class NotebookSession;
class NotebookStore;
class RateService;

// The window of one notebook: the notebook view over the first notebook of the store (a new, empty one when the
// store has none), evaluated as it is typed with the application's rates, and saved by the store as it changes.
class NotebookWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize defaultSize {1000, 680};
    static constexpr QSize minimumSize {640, 400};

    explicit NotebookWindow(NotebookView::Services services, QWidget* parent = nullptr);
    ~NotebookWindow() override;

    Notebook* notebook() const { return m_notebook; }
    NotebookView* view() const { return m_view; }
    CalcEditor* editor() const;
    EditorController* controller() const { return m_controller; }
    NotebookSession* session() const { return m_session; }

    // Shows the window in front of the others, as a second launch asks.
    void bringForward();

    // The first live notebook, the most recently edited first; a new untitled one when there is none.
    static Notebook* firstNotebook(NotebookStore& store);

private:
    void ratesChanged();
    void titleChanged();

    RateService& m_rates;
    QPointer<Notebook> m_notebook;
    NotebookSession* m_session;
    EditorController* m_controller;
    NotebookView* m_view;
};
