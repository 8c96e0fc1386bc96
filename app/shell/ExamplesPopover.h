#pragma once

#include <QFrame>
#include <QPointer>

#include "shell/ExamplesPanel.h"

// The examples panel in a popup under the button that opened it. A click outside or Escape closes it; a click on
// the button itself closes it without reaching the button, so the button never opens it again in the same click.
class ExamplesPopover : public QFrame {
    Q_OBJECT

public:
    ExamplesPopover(ExamplesPanel::Insert onInsert, QWidget* parent);

    ExamplesPanel* panel() const { return m_panel; }
    // Shows it below `anchor` (kept on the anchor's screen), its search field focused.
    void popUp(QWidget* anchor);

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ExamplesPanel* m_panel;
    QPointer<QWidget> m_anchor;
};
