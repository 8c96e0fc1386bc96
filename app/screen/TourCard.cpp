/*
 * Lays out one tip as a badge, texts and a row of controls, and fills them from the tour. A click
 * on a button goes to the Tour, which changes its own state; the card does not listen for
 * currentChanged(), so showStep() has to be called after each change. The card paints its own
 * background, border and the focus ring of the skip button, which an event filter keeps up to
 * date.
 */
#include "screen/TourCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "screen/AppColors.h"
#include "screen/ChartStyle.h"
#include "screen/SymbolIcon.h"
#include "screen/TextStyle.h"
#include "screen/Tour.h"
#include "screen/TourStyle.h"

namespace {

constexpr int symbolSquare = 36;
constexpr int symbolSize = 20;
constexpr qreal symbolCornerRadius = 9;

QColor accent(const QPalette& palette)
{
    return AppColors::appAccent().resolved(palette);
}

// The tip's symbol in the accent, on a square of the accent's wash.
class SymbolBadge : public QWidget {
public:
    explicit SymbolBadge(QWidget* parent)
        : QWidget(parent)
        , m_icon(new SymbolIcon(QString(), symbolSize, accent, this))
    {
        setFixedSize(symbolSquare, symbolSquare);
        // Centres the icon: (36 - 20) / 2 leaves 8 on each side.
        m_icon->move((symbolSquare - symbolSize) / 2, (symbolSquare - symbolSize) / 2);
    }

    SymbolIcon* icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::appAccent().resolved(palette(), 0.14));
        painter.drawRoundedRect(QRectF(rect()), symbolCornerRadius, symbolCornerRadius);
    }

private:
    SymbolIcon* m_icon;
};

QLabel* wrappingLabel(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

QString buttonStyle()
{
    const QColor fill = TourCard::buttonColor;
    // With the focus, a 2px border and padding of 1px and 10px add up to the usual 3px and 12px,
    // so the button does not change size.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                          " padding: 3px 12px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:pressed { background: %3; }"
                          "QPushButton:focus { border: 2px solid %4; padding: 1px 10px; }")
        .arg(fill.name(), fill.lighter(112).name(), fill.darker(115).name(), fill.darker(160).name());
}

} // namespace

TourCard::TourCard(Tour& tour, QWidget* parent)
    : QWidget(parent)
    , m_tour(tour)
    , m_symbol(nullptr)
    , m_title(wrappingLabel(TextStyle::headline(), this))
    , m_body(wrappingLabel(TextStyle::subheadline(), this))
    , m_counter(new QLabel(this))
    , m_skip(new QPushButton(tr("Skip tour"), this))
    , m_next(new QPushButton(this))
{
    setObjectName(QStringLiteral("tour-card"));
    setAccessibleName(tr("Tour"));
    m_title->setObjectName(QStringLiteral("tour-title"));
    m_body->setForegroundRole(ChartStyle::secondaryRole);
    m_counter->setFont(TextStyle::caption());
    m_counter->setForegroundRole(ChartStyle::secondaryRole);
    m_skip->setObjectName(QStringLiteral("tour-skip"));
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    m_next->setObjectName(QStringLiteral("tour-next"));
    m_next->setStyleSheet(buttonStyle());
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setDefault(true);
    // Reached by Tab; a click leaves the keys where they were, so typing goes on in the notebook.
    for (QPushButton* button : {m_skip, m_next})
        button->setFocusPolicy(Qt::TabFocus);
    m_skip->installEventFilter(this);

    auto* badge = new SymbolBadge(this);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(badge, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_counter);
    // Takes the spare width, so the counter and the buttons keep to opposite ends of the row, also
    // when the skip button is hidden.
    controls->addStretch(1);
    controls->addWidget(m_skip);
    controls->addWidget(m_next);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addLayout(controls);

    // The widget owns its effect, and TourMotion replaces it while a card arrives, which deletes
    // this one; keep no pointer to it.
    setGraphicsEffect(TourStyle::shadow(this));

    connect(m_skip, &QPushButton::clicked, this, [this] { m_tour.skip(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_tour.next(); });
    // Must be set before showStep(), which uses it whenever a tip is current.
    m_symbol = badge->icon();
    showStep();
}

void TourCard::showStep()
{
    const Tour::Step* step = m_tour.step();
    // The labels keep the last tip's texts rather than going blank when the tour hides.
    if (!step)
        return;
    const int number = *m_tour.current() + 1;
    // Index 3 gives number 4, the last tip: the skip button goes and the other one reads "Done".
    const bool last = number == Tour::stepCount;
    m_symbol->setSymbol(step->symbol);
    m_title->setText(step->title);
    m_body->setText(step->body);
    m_counter->setText(tr("%1 of %2").arg(number).arg(Tour::stepCount));
    m_counter->setAccessibleName(tr("Tip %1 of %2").arg(number).arg(Tour::stepCount));
    m_skip->setVisible(!last);
    m_next->setText(last ? tr("Done") : tr("Next"));
    updateGeometry();
}

QString TourCard::title() const
{
    return m_title->text();
}

QString TourCard::body() const
{
    return m_body->text();
}

QString TourCard::counter() const
{
    return m_counter->text();
}

// The layout counts the padding in. At a width of 300, the padding of 14 on both sides leaves 272,
// and the badge with the gap beside it leaves 224 for the texts to wrap in.
int TourCard::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

void TourCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, TourStyle::background(palette()));
    painter.fillPath(shape, TourStyle::tint(palette()));
    painter.setPen(QPen(TourStyle::border(palette()), 1));
    // A pen 1 wide is centred on its path, so the inset of 0.5 keeps the whole border inside the
    // widget, and the radius shrinks by as much to follow the filled shape.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    // A flat button draws no sign of having the keys: the card rings it.
    if (m_skip->hasFocus()) {
        // The button is a direct child, so its geometry is already in the card's coordinates; the
        // inset of 1 holds the pen of 2 within it.
        painter.setPen(QPen(accent(palette()), 2));
        painter.drawRoundedRect(QRectF(m_skip->geometry()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

bool TourCard::eventFilter(QObject* watched, QEvent* event)
{
    // The ring belongs to the card's painting, so a focus change on the button must repaint the
    // card. The event itself still goes on to the button.
    if (watched == m_skip && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
