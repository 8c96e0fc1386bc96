#pragma once

#include <QPointer>
#include <QWidget>

#include "store/Notebook.h"

class AppSettings;
class CalcEditor;
class EditorController;
class NotebookSession;
class QLineEdit;

// The selected notebook in a window: its title over the editor, evaluated by the window's session as it is typed.
class NotebookPane : public QWidget {
    Q_OBJECT

public:
    NotebookPane(NotebookSession* session, EditorController* controller, AppSettings& settings, QWidget* parent = nullptr);

    Notebook* notebook() const { return m_notebook; }
    // Shows another notebook; the session is the window's to reload.
    void setNotebook(Notebook* notebook);

    QLineEdit* titleField() const { return m_title; }
    CalcEditor* editor() const { return m_editor; }

    void requestRename();
    void focusEditor();

private:
    void textEdited(const QString& text);
    void titleEdited(const QString& title);
    void notebookChanged();
    void showOutput();

    QPointer<Notebook> m_notebook;
    NotebookSession* m_session;
    AppSettings& m_settings;
    QMetaObject::Connection m_textConnection;
    QMetaObject::Connection m_titleConnection;
    QLineEdit* m_title;
    CalcEditor* m_editor;
};
