#pragma once

#include <QObject>
#include <QPointer>

#include "screen/TourPlacement.h"

class EditorController;
class Tour;
class TourArrow;
class TourCard;
class TourMotion;

// Lays the tour's card over a host view, next to what the current tip is about, and keeps it there as the editor
// lays out and scrolls. The card and its arrow are children of the host, raised over its content; the rest of the
// host keeps its clicks.
class TourOverlay : public QObject {
    Q_OBJECT

public:
    static constexpr qreal maximumCardWidth = 330;
    static constexpr qreal maximumCentredWidth = 440;
    static constexpr qreal centredInsetX = 16;
    static constexpr qreal centredGapAboveFooter = 14;

    // `margin`, `cardRoom` and `footer` as TourPlacement::Measures takes them.
    TourOverlay(QWidget* host, EditorController* editor, Tour& tour, qreal margin, qreal cardRoom, qreal footer);

    TourCard* card() const { return m_card; }
    TourArrow* arrow() const { return m_arrow; }
    TourMotion* motion() const { return m_motion; }
    // The placement last applied.
    const TourPlacement& placement() const { return m_placement; }

    // Places the card again from the current measures.
    void relayout();
    // Whether the card stands aside because the editor's caret lies under it while the editor has the keys.
    bool isStandingAside() const { return m_standingAside; }

    // The window's button that opens the examples, which the last tip points at; none leaves that tip centred.
    void setExamplesButton(QWidget* button);
    // Cards change at once, without moving, when the desktop asks for less motion.
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

signals:
    // The card went away while one of its buttons held the keys; they belong somewhere else now.
    void keysReleased();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tipChanged();
    // Follows the caret of the editor's current text view.
    void watchCaret();
    bool coversCaret(const QRect& card) const;

    QWidget* m_host;
    QPointer<EditorController> m_editor;
    Tour& m_tour;
    qreal m_margin;
    qreal m_cardRoom;
    qreal m_footer;
    TourCard* m_card;
    TourArrow* m_arrow;
    TourMotion* m_motion;
    bool m_reduceMotion;
    QPointer<QWidget> m_examplesButton;
    TourPlacement m_placement;
    bool m_standingAside = false;
    QPointer<QObject> m_watchedView;
};
