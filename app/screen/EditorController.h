#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class CalcTextView;

// The link between a window's views and its editor: the caret's line (the chart follows it), whether a completion
// is showing (the status bar's hint), and a counter that grows after every chip layout and scroll (overlays
// measure again). The editor publishes these one turn of the event loop after they change, never while views
// are being updated. Window commands reach the text view through it.
class EditorController : public QObject {
    Q_OBJECT

public:
    explicit EditorController(QObject* parent = nullptr);

    // The editor's text view while one exists.
    CalcTextView* textView() const { return m_textView; }
    void setTextView(CalcTextView* textView) { m_textView = textView; }

    int caretLine() const { return m_caretLine; }
    bool hasSuggestion() const { return m_hasSuggestion; }
    int layoutTick() const { return m_layoutTick; }

    // Each signal goes out only when its value changes.
    void publishCaret(int line, bool hasSuggestion);
    void bumpLayoutTick();

    // Adds `text` as a line below the caret's line, or fills that line when it is blank. Goes through the undo
    // history and the change handling like typing; nothing happens without an editable text view.
    void insertLine(const QString& text);

    // The first visual row of the first line that begins with `prefix` (after spaces and tabs), in the window's
    // coordinates; none while that line is out of view or shows no answer beside it yet.
    std::optional<QRectF> anchorRects(const QString& prefix) const;

    // The width of the window that holds the editor; none before the editor is in a window.
    std::optional<int> contentWidth() const;

signals:
    void caretLineChanged();
    void hasSuggestionChanged();
    void layoutTickChanged();

private:
    QPointer<CalcTextView> m_textView;
    int m_caretLine = 0;
    bool m_hasSuggestion = false;
    int m_layoutTick = 0;
};
