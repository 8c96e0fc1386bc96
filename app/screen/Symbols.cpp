#include "screen/Symbols.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// One parsed document per symbol, kept for the life of the process: there are a handful and they are tiny.
QSvgRenderer* renderer(const QString& name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto found = renderers.find(name);
    if (found == renderers.end()) {
        auto made = std::make_shared<QSvgRenderer>(resourcePath(name));
        found = renderers.insert(name, made->isValid() ? made : nullptr);
    }
    return found->get();
}

// The symbol drawn black on clear and then flooded with the colour where it is opaque, so strokes and cut-outs
// keep their edges in any tint.
QImage tinted(QSvgRenderer& svg, QSize pixels, const QColor& color)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

namespace Symbols {

bool exists(const QString& name)
{
    return renderer(name) != nullptr;
}

void paint(QPainter& painter, const QString& name, const QRectF& square, const QColor& color)
{
    QSvgRenderer* svg = renderer(name);
    if (!svg || square.isEmpty())
        return;
    // Rendered at the pixel size it lands on, the painter's scaling and the screen's included, so it stays sharp.
    const QTransform& transform = painter.deviceTransform();
    const qreal scale = std::sqrt(std::abs(transform.determinant()));
    const QSize pixels = (square.size() * scale).toSize().expandedTo(QSize(1, 1));
    const QString key = QStringLiteral("symbol:%1:%2x%3:%4")
                            .arg(name)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(tinted(*svg, pixels, color));
        QPixmapCache::insert(key, pixmap);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

} // namespace Symbols
