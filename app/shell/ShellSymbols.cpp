#include "shell/ShellSymbols.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <memory>

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/shell/symbols/") + name + QStringLiteral(".svg");
}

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

// Draws at whatever size and ratio the icon is asked for, greyed when disabled.
class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(QString path, QPalette palette)
        : m_path(std::move(path))
        , m_palette(std::move(palette))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer svg(m_path);
        const QColor color = m_palette.color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = tinted(svg, (QSizeF(rect.size()) * ratio).toSize(), color);
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QIconEngine* clone() const override { return new SymbolEngine(m_path, m_palette); }

private:
    QString m_path;
    QPalette m_palette;
};

} // namespace

namespace ShellSymbols {

QIcon icon(const QString& name, const QPalette& palette)
{
    const QString path = resourcePath(name);
    if (!QFile::exists(path))
        return {};
    return QIcon(new SymbolEngine(path, palette));
}

void paint(QPainter& painter, const QString& name, const QRectF& square, const QColor& color)
{
    QSvgRenderer svg(resourcePath(name));
    if (!svg.isValid() || square.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image = tinted(svg, (square.size() * ratio).toSize(), color);
    image.setDevicePixelRatio(ratio);
    painter.drawImage(square, image);
}

QIcon applicationIcon()
{
    return QIcon(QStringLiteral(":/shell/desktop/numbrook.svg"));
}

} // namespace ShellSymbols
