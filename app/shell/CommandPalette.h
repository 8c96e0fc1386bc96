#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "shell/PaletteCommand.h"

class PaletteListModel;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;

// The command palette: a search field over the commands it was given, narrowed and ranked as the user types,
// worked from the keyboard (arrows, Return, Escape) or with a click. It lies over its host window near the top
// and knows nothing of notebooks.
//
// It closes itself on Escape, when its field loses the keyboard focus, or when a command is chosen; it then emits
// closed() once and the host deletes it. A chosen command runs on the next turn of the event loop, after the
// palette has gone, as long as the host still exists.
class CommandPalette : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 520;
    static constexpr int topOffset = 60;
    static constexpr int maximumListHeight = 320;
    static constexpr int cornerRadius = 12;
    // Room around the panel for its shadow.
    static constexpr int shadowMargin = 28;
    static constexpr int shadowOffsetY = 8;
    inline static const QString promptText
        = QStringLiteral(QT_TRANSLATE_NOOP("CommandPalette", "Type a command or a notebook name"));
    inline static const QString noMatchesText = QStringLiteral(QT_TRANSLATE_NOOP("CommandPalette", "No matches"));

    // Lies over `host` until it closes.
    CommandPalette(QList<PaletteCommand> commands, QWidget* host);
    ~CommandPalette() override;

    // The part of the host the palette centres over, from whose top it keeps topOffset; the whole host unless set.
    void setArea(QWidget* area);
    // Shows the palette over its host; its field takes the focus one turn later.
    void present();

    const QList<PaletteCommand>& commands() const { return m_commands; }
    // Positions in commands() of the rows shown, in their order.
    const QList<qsizetype>& filtered() const { return m_filtered; }
    // The row highlighted; 0 also when no row is shown.
    int highlighted() const { return m_highlighted; }
    bool isDismissed() const { return m_dismissed; }

    // Moves the highlight by `step` rows, wrapping around the ends; nothing without rows.
    void moveHighlight(int step);
    // Closes the palette and runs the highlighted command one turn later; nothing when no row is highlighted.
    void runHighlighted();
    // Closes the palette without running anything.
    void dismiss();

    // The parts, for tests.
    QLineEdit* field() const { return m_field; }
    QListView* list() const { return m_list; }
    QLabel* noMatchesLabel() const { return m_noMatches; }
    QWidget* panel() const { return m_panel; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The magnifying glass and the field, whose keys work the list while the palette is open.
    QLayout* makeSearchRow();
    // The rows in their inset, and the label shown in their place when none matches.
    QLayout* makeList();
    void queryChanged();
    void setHighlighted(int row);
    void updateHeight();
    void placeOverHost();

    QList<PaletteCommand> m_commands;
    QList<qsizetype> m_filtered;
    int m_highlighted = 0;
    bool m_dismissed = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_area;
    // Where the keyboard focus was before the palette took it; it goes back there on closing.
    QPointer<QWidget> m_previousFocus;

    QWidget* m_panel;
    QLineEdit* m_field;
    QListView* m_list;
    QLabel* m_noMatches;
    PaletteListModel* m_model;
};
