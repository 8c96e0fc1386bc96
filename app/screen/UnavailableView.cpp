/*
 * Stacks a symbol drawn by the caller over two wrapped labels. The labels are the sole store of
 * the texts, so title() and description() read them back from there.
 */
#include "screen/UnavailableView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "screen/ChartStyle.h"
#include "screen/EditorFonts.h"

namespace {

// Runs the caller's drawing function on each repaint with the palette's current secondary colour,
// so a palette change shows at the next paint. The function must be callable, since invoking an
// empty std::function throws.
class SymbolView : public QWidget {
public:
    SymbolView(UnavailableView::Symbol symbol, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
    {
        setFixedSize(UnavailableView::symbolSize, UnavailableView::symbolSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_symbol(painter, QRectF(rect()), ChartStyle::secondary(palette()));
    }

private:
    UnavailableView::Symbol m_symbol;
};

QLabel* centredLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps characters such as "<" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

UnavailableView::UnavailableView(const QString& title, const QString& description, Symbol symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(centredLabel(title, EditorFonts::proportional(17, QFont::Bold), this))
    , m_description(centredLabel(description, EditorFonts::proportional(13), this))
{
    // A palette role instead of a fixed colour lets the label follow palette changes.
    m_description->setForegroundRole(ChartStyle::secondaryRole);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    layout->setSpacing(6);
    // Only the symbol is aligned; the labels take the full width, which their wrapping works from.
    layout->addWidget(new SymbolView(std::move(symbol), this), 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
}

QString UnavailableView::title() const
{
    return m_title->text();
}

QString UnavailableView::description() const
{
    return m_description->text();
}
