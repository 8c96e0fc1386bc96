#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "store/LineDisplay.h"

class CalcTextView;
class EditorController;
class FindBar;

// The notebook editor as the notebook view and the quick calculator place it: the text view in step with its
// inputs (text, rows of results, names, font size, editability), every edit handed back through textEdited, and
// the caret's line and completion flag published to the controller.
//
// The editor keeps its own copy of the text it was given or last reported. Text handed in that equals the copy
// is the editor's own edit coming back and changes nothing; other text replaces the view's text without counting
// as typing.
class CalcEditor : public QWidget {
    Q_OBJECT

public:
    explicit CalcEditor(QWidget* parent = nullptr);

    CalcTextView* textView() const { return m_view; }
    // The find bar above the text, hidden until openFindBar().
    FindBar* findBar() const { return m_findBar; }
    void openFindBar();

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setResults(const QList<LineDisplay>& results);
    // See CalcTextView::takeResults.
    QList<LineDisplay> takeResults();
    void setEditable(bool editable);
    void setNames(const QStringList& names);
    void setFontSize(int fontSize);
    // Points the controller at this editor's text view (a controller outlives the editors it serves).
    void setController(EditorController* controller);

signals:
    // After every edit made in the editor (typing, paste, completion, a number dragged or stepped, an inserted
    // line), with the whole new text.
    void textEdited(const QString& text);

private:
    void textDidChange();
    void selectionDidChange();

    CalcTextView* m_view;
    FindBar* m_findBar;
    QPointer<EditorController> m_controller;
    // The text as given or last reported, and as the view reads it back: text the view cannot hold as given
    // ("\r\n" becomes one line break) differs in the two, and neither difference is an edit.
    QString m_text;
    QString m_shownText;
    bool m_replacing = false;
};
