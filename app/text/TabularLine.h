#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;
class QPaintDevice;

// One line of an answer whose digits each take the room of the font's widest digit, centred in it, so that answers
// set flush right line up digit under digit. Fonts can do this themselves (tabular figures), but Qt 6.4 has no
// switch for font features, and many desktop fonts draw proportional digits unless asked.
class TabularLine {
public:
    // `text` on one line in `font`, measured for `device` (the screen when none).
    TabularLine(const QString& text, const QFont& font, const QPaintDevice* device = nullptr);

    const QString& text() const { return m_text; }
    qreal width() const { return m_width; }
    // From the line's top to its bottom, its leading included.
    qreal height() const { return m_height; }

    // Draws the line with its top-left corner at `position`, in the painter's pen.
    void draw(QPainter& painter, QPointF position) const;

    // Whether the font's own digits share one width, as laid out for `device` (the screen when none).
    static bool hasTabularDigits(const QFont& font, const QPaintDevice* device = nullptr);

    // `text` cut at its end with "…" until its line fits in `width`; empty when not even that fits.
    static QString elided(const QString& text, const QFont& font, qreal width, const QPaintDevice* device = nullptr);

private:
    QString m_text;
    // Positions from the line's top-left corner, digits already moved apart.
    QList<QGlyphRun> m_runs;
    qreal m_width = 0;
    qreal m_height = 0;
};
