#include "text/TabularLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

const QString digits = QStringLiteral("0123456789");

} // namespace

TabularLine::TabularLine(const QString& text, const QFont& font, const QPaintDevice* device)
    : m_text(text)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (!line.isValid())
        return;
    m_height = line.height();
    m_runs = layout.glyphRuns();

    // Each run has a font of its own (a fallback font draws what the first one lacks), and so its own digits.
    struct Glyph {
        qsizetype run;
        qsizetype index;
        qreal x;
        qreal extra; // what a digit lacks of the widest digit's advance
    };
    std::vector<Glyph> glyphs;
    QList<QList<QPointF>> positions;
    for (qsizetype run = 0; run < m_runs.size(); ++run) {
        const QRawFont runFont = m_runs[run].rawFont();
        const QList<quint32> digitGlyphs = runFont.glyphIndexesForString(digits);
        const QList<QPointF> advances = runFont.advancesForGlyphIndexes(digitGlyphs, QRawFont::UseDesignMetrics);
        qreal widest = 0;
        for (const QPointF& advance : advances)
            widest = std::max(widest, advance.x());
        const QList<quint32> indexes = m_runs[run].glyphIndexes();
        positions.append(m_runs[run].positions());
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const qsizetype digit = indexes[i] == 0 ? -1 : digitGlyphs.indexOf(indexes[i]);
            const qreal extra = digit >= 0 ? widest - advances[digit].x() : 0;
            glyphs.push_back({run, i, positions.back()[i].x(), extra});
        }
    }
    // Left to right across the runs, every glyph moves by what the digits before it gained.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    qreal gained = 0;
    for (const Glyph& glyph : glyphs) {
        positions[glyph.run][glyph.index].rx() += gained + glyph.extra / 2;
        gained += glyph.extra;
    }
    for (qsizetype run = 0; run < m_runs.size(); ++run)
        m_runs[run].setPositions(positions[run]);
    // By advances, not ink: a 4 or a 7 that reaches past its room must not push a flush-right answer left.
    m_width = line.horizontalAdvance() + gained;
}

void TabularLine::draw(QPainter& painter, QPointF position) const
{
    for (const QGlyphRun& run : m_runs)
        painter.drawGlyphRun(position, run);
}

bool TabularLine::hasTabularDigits(const QFont& font, const QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    const qreal zero = metrics.horizontalAdvance(digits.front());
    return std::all_of(digits.begin(), digits.end(),
        [&](QChar digit) { return std::abs(metrics.horizontalAdvance(digit) - zero) < 0.01; });
}

QString TabularLine::elided(const QString& text, const QFont& font, qreal width, const QPaintDevice* device)
{
    if (TabularLine(text, font, device).width() <= width)
        return text;
    // The font's own cut does not know the wider digits: narrow its room by what still overflows, a few times.
    const QFontMetricsF metrics(font, device);
    qreal room = width;
    for (qsizetype tries = 0; tries < text.size() && room > 0; ++tries) {
        const QString cut = metrics.elidedText(text, Qt::ElideRight, room);
        if (cut.isEmpty())
            return {};
        const qreal overflow = TabularLine(cut, font, device).width() - width;
        if (overflow <= 0)
            return cut;
        room -= overflow;
    }
    return {};
}
