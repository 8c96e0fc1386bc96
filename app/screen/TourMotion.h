#pragma once

#include <QObject>
#include <QVariantAnimation>

#include "screen/Spring.h"

class QWidget;
class TourSnapshot;

// The tour card's way on and off the screen: a card that comes grows from 0.96 of its size about its middle as it
// fades in, one that goes shrinks as it fades out, both on one spring. What moves is a picture of the card and its
// arrow; the card itself stands at its place all along, so keys and clicks reach it, and is drawn again once the
// picture has arrived.
class TourMotion : public QObject {
    Q_OBJECT

public:
    static constexpr Spring spring {0.5, 0.85};
    static constexpr qreal startScale = 0.96;

    TourMotion(QWidget* card, QWidget* arrow, QWidget* host);

    // Before the card changes: the card as it is shown goes, in a picture.
    void leave();
    // Once the card stands at its new place: the card comes there.
    void arrive();
    // The card moved while it comes: the picture follows.
    void follow();

    // Runs while a card comes or goes; at its end the card stands as it would have without motion.
    QVariantAnimation& animation() { return m_animation; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    // Whether a picture of a card that comes or goes is shown.
    bool showsPicture() const;
    // The picture of the card that comes, shown while it does.
    const QWidget* arriving() const;

private:
    void advance(qreal progress);
    void finish();
    void setCardDrawn(bool drawn);
    // The card and its arrow as they are shown, without the card's shadow, which the picture casts itself.
    void takePicture(TourSnapshot* snapshot);

    QWidget* m_card;
    QWidget* m_arrow;
    TourSnapshot* m_leaving;
    TourSnapshot* m_arriving;
    QVariantAnimation m_animation;
    bool m_takingPicture = false;
};
