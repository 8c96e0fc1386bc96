#include "screen/TourMotion.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QWidget>

#include "screen/TourStyle.h"

#include <algorithm>

// A picture of the card drawn part of the way in: faded and shrunk about the card's middle. It takes no clicks.
class TourSnapshot : public QWidget {
public:
    explicit TourSnapshot(QWidget* host)
        : QWidget(host)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGraphicsEffect(TourStyle::shadow(this));
        hide();
    }

    // `picture` covers `area` of the host; it scales about `middle`, in the host's coordinates.
    void showPicture(const QPixmap& picture, const QRect& area, QPointF middle)
    {
        m_picture = picture;
        m_middle = middle - QPointF(area.topLeft());
        setGeometry(area);
        QWidget::show();
        raise();
    }

    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
        const qreal scale = TourMotion::startScale + (1 - TourMotion::startScale) * m_progress;
        painter.translate(m_middle);
        painter.scale(scale, scale);
        painter.translate(-m_middle);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    QPointF m_middle;
    qreal m_progress = 0;
};

namespace {

// Draws `widget` and its children without its own effect, which a widget cannot draw into a picture.
void renderPlain(QWidget* widget, QPaintDevice* target, QPoint offset)
{
    QGraphicsEffect* effect = widget->graphicsEffect();
    if (effect)
        effect->setEnabled(false);
    if (QLayout* layout = widget->layout())
        layout->activate();
    widget->render(target, offset, QRegion(), QWidget::DrawChildren);
    if (effect)
        effect->setEnabled(true);
}

QGraphicsEffect* invisible(QObject* parent)
{
    auto* effect = new QGraphicsOpacityEffect(parent);
    effect->setOpacity(0);
    return effect;
}

} // namespace

TourMotion::TourMotion(QWidget* card, QWidget* arrow, QWidget* host)
    : QObject(host)
    , m_card(card)
    , m_arrow(arrow)
    , m_leaving(new TourSnapshot(host))
    , m_arriving(new TourSnapshot(host))
{
    // Time runs evenly; the spring makes of it the way the card goes.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(spring.settleMs());
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { advance(spring.at(value.toReal() * m_animation.duration() / 1000)); });
    connect(&m_animation, &QVariantAnimation::finished, this, &TourMotion::finish);
}

bool TourMotion::showsPicture() const
{
    return m_leaving->isVisible() || m_arriving->isVisible();
}

const QWidget* TourMotion::arriving() const
{
    return m_arriving;
}

void TourMotion::leave()
{
    // A card still on its way in is there at once, so that what goes is what the card shows.
    if (isRunning())
        m_animation.setCurrentTime(m_animation.duration());
    if (!m_card->isVisible())
        return;
    takePicture(m_leaving);
    m_leaving->setProgress(1);
    m_animation.start();
}

void TourMotion::arrive()
{
    if (!m_card->isVisible())
        return;
    takePicture(m_arriving);
    m_arriving->setProgress(0);
    setCardDrawn(false);
    m_animation.stop();
    m_animation.start();
}

void TourMotion::follow()
{
    if (!m_arriving->isVisible())
        return;
    if (!m_card->isVisible()) {
        finish();
        return;
    }
    takePicture(m_arriving);
}

void TourMotion::advance(qreal progress)
{
    m_leaving->setProgress(1 - progress);
    m_arriving->setProgress(progress);
}

void TourMotion::finish()
{
    m_leaving->hide();
    m_arriving->hide();
    setCardDrawn(true);
}

void TourMotion::setCardDrawn(bool drawn)
{
    const bool isDrawn = !qobject_cast<QGraphicsOpacityEffect*>(m_card->graphicsEffect());
    if (drawn == isDrawn)
        return;
    m_card->setGraphicsEffect(drawn ? TourStyle::shadow(m_card) : invisible(m_card));
    m_arrow->setGraphicsEffect(drawn ? nullptr : invisible(m_arrow));
}

void TourMotion::takePicture(TourSnapshot* snapshot)
{
    // Drawing first delivers the moves and resizes still pending, which lay the card out again and ask for
    // another picture.
    if (m_takingPicture)
        return;
    const QScopedValueRollback taking(m_takingPicture, true);
    QRect area = m_card->geometry();
    if (m_arrow->isVisible())
        area |= m_arrow->geometry();
    const qreal ratio = m_card->devicePixelRatioF();
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    renderPlain(m_card, &picture, m_card->pos() - area.topLeft());
    if (m_arrow->isVisible())
        renderPlain(m_arrow, &picture, m_arrow->pos() - area.topLeft());
    snapshot->showPicture(picture, area, QRectF(m_card->geometry()).center());
}
