#include "screen/TemplateCard.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "screen/AppColors.h"
#include "screen/ChartStyle.h"
#include "screen/EditorFonts.h"
#include "screen/Symbols.h"
#include "screen/WordElide.h"

namespace {

constexpr qreal largeSymbolSize = 76;
constexpr qreal largeSymbolAngle = -12;
constexpr QPointF largeSymbolOffset(14, 18);
constexpr qreal badgeSize = 46;
constexpr qreal badgeInset = 14;
constexpr qreal badgeSymbolSize = 21;
constexpr qreal captionInsetX = 12;
constexpr qreal captionTop = 10;
constexpr qreal captionBottom = 12;
constexpr qreal captionSpacing = 3;

QFont titleFont()
{
    return EditorFonts::proportional(13, QFont::DemiBold);
}

QFont questionFont()
{
    return EditorFonts::proportional(12);
}

qreal mix(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

QColor mix(const QColor& from, const QColor& to, qreal progress)
{
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), progress)),
        float(mix(from.greenF(), to.greenF(), progress)), float(mix(from.blueF(), to.blueF(), progress)),
        float(mix(from.alphaF(), to.alphaF(), progress)));
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

TemplateCard::TemplateCard(const NotebookTemplate& notebookTemplate, const TemplateTint& tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_template(notebookTemplate)
    , m_tint(tint)
    , m_shadow(new QGraphicsDropShadowEffect(this))
{
    setObjectName(QStringLiteral("template-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_template.title);
    setAccessibleDescription(m_template.question);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setGraphicsEffect(m_shadow);
    m_animation.setDuration(hoverDurationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { progressChanged(value.toReal()); });
    progressChanged(0);
}

void TemplateCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    const qreal target = m_hovering || m_focusShown ? 1 : 0;
    m_animation.stop();
    if (m_reduceMotion) {
        progressChanged(target);
        return;
    }
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.start();
}

void TemplateCard::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    update();
}

qreal TemplateCard::scale() const
{
    return m_reduceMotion ? 1 : mix(1, hoverScale, m_progress);
}

qreal TemplateCard::symbolShift() const
{
    return m_reduceMotion ? 0 : hoverSymbolShift * m_progress;
}

qreal TemplateCard::borderWidth() const
{
    return mix(1, 1.5, m_progress);
}

void TemplateCard::progressChanged(qreal progress)
{
    m_progress = progress;
    // A shadow of radius r spreads about twice as far under Qt's blur.
    m_shadow->setBlurRadius(mix(8, 24, progress));
    m_shadow->setOffset(0, mix(2, 6, progress));
    m_shadow->setColor(QColor::fromRgbF(0, 0, 0, float(mix(0.06, 0.18, progress))));
    update();
}

int TemplateCard::captionHeight() const
{
    return int(std::ceil(captionTop + QFontMetricsF(titleFont()).height() + captionSpacing
        + QFontMetricsF(questionFont()).height() + captionBottom));
}

QSize TemplateCard::sizeHint() const
{
    return QSize(220 + 2 * overhang, artHeight + captionHeight() + 2 * overhang);
}

QSize TemplateCard::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void TemplateCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void TemplateCard::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void TemplateCard::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    m_focusShown = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (m_focusShown && !m_hovering) {
        // The same lift as a hover, without moving the card under a keyboard user.
        m_animation.stop();
        progressChanged(1);
    }
}

void TemplateCard::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    if (m_focusShown && !m_hovering)
        progressChanged(0);
    m_focusShown = false;
}

void TemplateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang);

    const QPointF centre = card.center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);

    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(card, palette().color(QPalette::Base));
    paintArt(painter, QRectF(card.left(), card.top(), card.width(), artHeight));
    paintCaption(painter, QRectF(card.left(), card.top() + artHeight, card.width(), card.height() - artHeight));
    painter.restore();

    // The border lies inside the shape.
    const qreal width = borderWidth();
    const QColor rest = withAlpha(palette().color(QPalette::Text), 0.1);
    const QColor lifted = AppColors::appAccent().resolved(palette());
    painter.setPen(QPen(mix(rest, lifted, m_progress), width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
}

void TemplateCard::paintArt(QPainter& painter, const QRectF& art) const
{
    QLinearGradient tint(art.topLeft(), art.bottomRight());
    tint.setColorAt(0, m_tint.top);
    tint.setColorAt(1, m_tint.bottom);
    painter.fillRect(art, tint);
    QRadialGradient shine(art.topLeft(), 140);
    shine.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.28f));
    shine.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(art, shine);

    painter.save();
    painter.setClipRect(art, Qt::IntersectClip);
    const QPointF corner = art.bottomRight() + largeSymbolOffset + QPointF(symbolShift(), 0);
    const QRectF large(corner - QPointF(largeSymbolSize, largeSymbolSize), QSizeF(largeSymbolSize, largeSymbolSize));
    painter.translate(large.center());
    painter.rotate(largeSymbolAngle);
    painter.translate(-large.center());
    Symbols::paint(painter, m_template.symbol, large, QColor::fromRgbF(1, 1, 1, 0.16f));
    painter.restore();

    const QRectF badge(art.left() + badgeInset, art.center().y() - badgeSize / 2, badgeSize, badgeSize);
    // A soft shadow three pixels down, fading out six pixels past the badge.
    const qreal radius = badgeSize / 2;
    QRadialGradient shadow(badge.center() + QPointF(0, 3), radius + 6);
    shadow.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.16f));
    shadow.setColorAt((radius - 3) / (radius + 6), QColor::fromRgbF(0, 0, 0, 0.16f));
    shadow.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(badge.center() + QPointF(0, 3), radius + 6, radius + 6);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.94f));
    painter.drawEllipse(badge);
    const QRectF symbol(
        badge.center() - QPointF(badgeSymbolSize / 2, badgeSymbolSize / 2), QSizeF(badgeSymbolSize, badgeSymbolSize));
    Symbols::paint(painter, m_template.symbol, symbol, m_tint.bottom);
}

void TemplateCard::paintCaption(QPainter& painter, const QRectF& caption) const
{
    const QRectF text = caption.adjusted(captionInsetX, captionTop, -captionInsetX, -captionBottom);
    const QFont title = titleFont();
    const QFont question = questionFont();
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF questionMetrics(question);

    painter.setFont(title);
    painter.setPen(palette().color(QPalette::Text));
    const QRectF titleRect(text.left(), text.top(), text.width(), titleMetrics.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        WordElide::elided(m_template.title, titleMetrics, text.width()));

    painter.setFont(question);
    painter.setPen(ChartStyle::secondary(palette()));
    const QRectF questionRect(text.left(), titleRect.bottom() + captionSpacing, text.width(), questionMetrics.height());
    painter.drawText(questionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        WordElide::elided(m_template.question, questionMetrics, text.width()));
}
