/*
 * Lays out a symbol, a wrapping text and a button in one row and paints a faint accent tint behind
 * them. A click on the button leaves the banner as its own putBackClicked signal; the banner
 * changes nothing itself.
 */
#include "shell/DeletedBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "screen/AppColors.h"
#include "screen/Symbols.h"

namespace {

class TrashSymbol : public QWidget {
public:
    explicit TrashSymbol(int size, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QStringLiteral("trash"), QRectF(rect()), palette().color(QPalette::WindowText));
    }
};

} // namespace

DeletedBanner::DeletedBanner(QWidget* parent)
    : QWidget(parent)
    , m_putBack(new QPushButton(tr("Put Back"), this))
{
    // Set on the banner so that its children take the smaller font too. The symbol's side comes
    // from the same font's height, which keeps it as tall as one line of the text.
    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() * 0.92);
    setFont(callout);

    auto* label = new QLabel(tr(qUtf8Printable(message)), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const int symbolSize = QFontMetrics(callout).height();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    layout->addWidget(new TrashSymbol(symbolSize, this));
    layout->addWidget(label, 1);
    layout->addWidget(m_putBack);
    connect(m_putBack, &QPushButton::clicked, this, &DeletedBanner::putBackClicked);
}

void DeletedBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved on each paint, not stored, so the tint follows the palette in force at that moment.
    QColor tint = AppColors::appAccent().resolved(palette());
    tint.setAlphaF(backgroundOpacity);
    painter.fillRect(rect(), tint);
}
