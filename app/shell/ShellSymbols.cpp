/*
 * Wraps named symbols in an icon engine that draws them on demand, so no bitmap is fixed in
 * advance. QIcon calls the engine, and both of its drawing routes end in paint.
 */
#include "shell/ShellSymbols.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "screen/Symbols.h"

namespace {

// Draws at whatever size and ratio the icon is asked for.
class SymbolEngine : public QIconEngine {
public:
    // The name and palette are kept as copies, since the icon may outlive what the caller passed.
    // A later palette change needs a new icon.
    SymbolEngine(QString name, QPalette palette)
        : m_name(std::move(name))
        , m_palette(std::move(palette))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Normal, active and selected icons share one colour; only disabled ones differ. The
        // on/off state makes no difference.
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        Symbols::paint(*painter, m_name, QRectF(rect), m_palette.color(group, QPalette::ButtonText));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before the symbol is drawn over
        // it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        // Painting has to end before the image is converted.
        painter.end();
        return QPixmap::fromImage(image);
    }

    // QIcon asks for this when a shared icon must be detached; the caller owns the result.
    QIconEngine* clone() const override { return new SymbolEngine(m_name, m_palette); }

private:
    QString m_name;
    QPalette m_palette;
};

} // namespace

namespace ShellSymbols {

QIcon icon(const QString& name, const QPalette& palette)
{
    // An unknown name gives a null icon instead of one that draws nothing.
    if (!Symbols::exists(name))
        return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(name, palette));
}

QIcon applicationIcon()
{
    return QIcon(QStringLiteral(":/shell/desktop/numbrook.svg"));
}

} // namespace ShellSymbols
