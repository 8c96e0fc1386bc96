#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

#include "screen/NotebookTemplate.h"
#include "screen/TemplateTint.h"

class QGraphicsDropShadowEffect;

// One template of the gallery: a painted card with the tinted art (a gradient, the symbol large and faint, the
// symbol again on a white badge) over the title and the question. Under the pointer it lifts: an accent border, a
// deeper shadow and, unless the desktop asks for reduced motion, a slight growth and a nudge of the large symbol.
class TemplateCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int artHeight = 86;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal hoverScale = 1.015;
    static constexpr qreal hoverSymbolShift = 6;
    static constexpr int hoverDurationMs = 200;
    // The card is painted this far inside its widget, so it can grow on hover without being cut.
    static constexpr int overhang = 3;

    TemplateCard(const NotebookTemplate& notebookTemplate, const TemplateTint& tint, QWidget* parent = nullptr);

    const NotebookTemplate& notebookTemplate() const { return m_template; }
    const TemplateTint& tint() const { return m_tint; }

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    // How far the hover look has come, 0 (at rest) to 1 (lifted); moves over hoverDurationMs, or jumps with
    // reduced motion.
    qreal hoverProgress() const { return m_progress; }
    // The growth and the symbol's nudge as drawn now: none with reduced motion.
    qreal scale() const;
    qreal symbolShift() const;
    // The border as drawn now.
    qreal borderWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void progressChanged(qreal progress);
    int captionHeight() const;
    void paintArt(QPainter& painter, const QRectF& art) const;
    void paintCaption(QPainter& painter, const QRectF& caption) const;

    NotebookTemplate m_template;
    TemplateTint m_tint;
    bool m_hovering = false;
    bool m_reduceMotion = false;
    // Set when the focus came from the keyboard, which shows the lifted border as the focus mark.
    bool m_focusShown = false;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
    QGraphicsDropShadowEffect* m_shadow;
};
