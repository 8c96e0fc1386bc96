/*
 * Lays a notebook out as pages of positioned text blocks and paints them. Construction does all
 * the measuring: the title and each paired line become a row of one or two wrapped blocks, and the
 * rows are then stacked from the top margin down, turning pages as needed. Up to that point a
 * block knows only its x; stacking gives it its y and moves it into its page. Painting changes
 * nothing in the layout, so the same pages can be painted repeatedly, at different scales.
 */
#include "export/NotebookPages.h"

#include "store/Notebook.h"
#include "text/TabularLine.h"

#include <QFontDatabase>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Text layout asks its paint device for one thing, the resolution; at 72 dots per inch a pixel is a point.
class PointDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return NotebookPages::pointsPerInch;
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

// Where the blocks are measured.
const QPaintDevice* pointDevice()
{
    // One device serves every layout and lives until the program ends, so the pointer stays valid.
    static const PointDevice device;
    return &device;
}

QFont font(QFontDatabase::SystemFont kind, qreal points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(kind);
    if (kind == QFontDatabase::FixedFont)
        font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    font.setWeight(weight);
    // Hinting would round advances to whole pixels at 72 dpi, which are whole points on paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Results line up digit under digit only in a font whose digits share one width. Many desktop fonts' digits do
// not, and drawing them apart would not do in a PDF: a reader takes the wider gaps for spaces between words
// ("1,1 1 1"). The fixed-pitch face, whose digits always share one width, stands in for such a font.
QFont resultFont(const QPaintDevice* device)
{
    // Digit widths depend on size and weight, so the test uses the very font and device that the
    // results are laid out with.
    const QFont general = font(QFontDatabase::GeneralFont, 10.5, QFont::Medium);
    return TabularLine::hasTabularDigits(general, device) ? general
                                                          : font(QFontDatabase::FixedFont, 10.5, QFont::Medium);
}

} // namespace

struct NotebookPages::Style {
    QFont font;
    QColor colour = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Made once per document.
struct NotebookPages::Styles {
    Styles()
        : result {resultFont(pointDevice()), Qt::black, Qt::AlignRight}
    {
    }

    Style title {font(QFontDatabase::GeneralFont, 20, QFont::DemiBold)};
    Style heading {font(QFontDatabase::GeneralFont, 13, QFont::DemiBold)};
    Style calculation {font(QFontDatabase::FixedFont, 10.5, QFont::Normal)};
    Style result;
    Style comment {font(QFontDatabase::FixedFont, 10.5, QFont::Normal), QColor::fromRgbF(0.35, 0.35, 0.35)};
};

QPageSize NotebookPages::pageSize(const QLocale& locale)
{
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

NotebookPages::NotebookPages(const QString& title, const std::vector<std::string>& lines, const OutputLines& outputs,
    const ResultFormatter& formatter, const QPageSize& pageSize)
    : m_pageSize(pageSize)
{
    putOnPages(makeRows(title, lines, outputs, formatter));
}

NotebookPages::Block NotebookPages::makeBlock(const QString& text, const Style& style, qreal x, qreal width)
{
    Block block;
    // The y is a placeholder until putOnPages places the row.
    block.origin = QPointF(x, 0);
    block.width = width;
    block.colour = style.colour;
    block.text = std::make_unique<QTextLayout>(text, style.font, pointDevice());
    // AlignAbsolute keeps left and right as they are for right-to-left text too; without it such a
    // result would leave the right edge of its column.
    QTextOption option(style.alignment | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    block.text->setTextOption(option);
    block.text->setCacheEnabled(true);
    qreal height = 0;
    block.text->beginLayout();
    // createLine returns an invalid line once the text is used up. The width must be set before
    // the height is read, since setting it is what fills the line.
    for (QTextLine line = block.text->createLine(); line.isValid(); line = block.text->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    block.text->endLayout();
    // An empty text takes no room, though the layout gives it a line.
    block.height = text.isEmpty() ? 0 : height;
    // Text reported as wider than its column is painted under a clip, so that it cannot run into
    // the column beside it.
    block.clips = block.text->maximumWidth() > width;
    return block;
}

NotebookPages::Row NotebookPages::makeRow(std::vector<Block> blocks, qreal spacing, Keep keep) const
{
    const qreal largestBlockHeight = m_pageSize.size(QPageSize::Point).height() - 2 * margin;
    qreal measured = 0;
    for (const Block& block : blocks)
        measured = std::max(measured, block.height);
    // Rounded up to whole points, then capped at what a page holds: blocks of 13.2 and 26.4 make a
    // row of 27, and on Letter nothing exceeds 792 - 108 = 684.
    const qreal height = std::min(measured > 0 ? std::ceil(measured) : 0, largestBlockHeight);
    for (Block& block : blocks) {
        // This compares the block's own height, so it must come before that height is replaced by
        // the row's.
        block.clips = block.clips || block.height > height;
        block.height = height;
    }
    return Row {std::move(blocks), height, spacing, keep, true};
}

std::vector<NotebookPages::Row> NotebookPages::makeRows(const QString& title, const std::vector<std::string>& lines,
    const OutputLines& outputs, const ResultFormatter& formatter) const
{
    // On Letter, 612 points wide, the content is 504 wide and the text column 302.4. Results then
    // start at 54 + 302.4 + 12 = 368.4 and are 189.6 wide, ending at 558, exactly the right
    // margin.
    const qreal contentWidth = m_pageSize.size(QPageSize::Point).width() - 2 * margin;
    const qreal textColumnWidth = textColumnShare * contentWidth;
    const qreal resultX = margin + textColumnWidth + columnGap;
    const qreal resultWidth = contentWidth - textColumnWidth - columnGap;
    const Styles styles;
    // A braced list would copy its elements, and a Block cannot be copied because it owns its
    // layout; this moves them in instead.
    auto blocks = [](auto&&... block) {
        std::vector<Block> row;
        (row.push_back(std::move(block)), ...);
        return row;
    };

    std::vector<Row> rows;
    rows.push_back(makeRow(blocks(makeBlock(title, styles.title, margin, contentWidth)), titleSpacing, Keep::Alone));
    // Whatever the longer of the two has beyond the shorter is left out: five lines with three
    // outputs give three rows below the title.
    const size_t count = std::min(lines.size(), outputs.size());
    for (size_t i = 0; i < count; ++i) {
        const LineOutput& output = outputs[i];
        const QString line = Notebook::trimSpacesAndTabs(QString::fromStdString(lines[i]));
        if (auto* parsed = output.parsed.as<ParsedLine::Heading>()) {
            rows.push_back(
                makeRow(blocks(makeBlock(QString::fromStdString(parsed->text), styles.heading, margin, contentWidth)),
                    headingSpacing, Keep::WithNext));
        } else if (output.parsed.expression()) {
            // Without a result to show, the calculation takes the full content width instead of
            // the narrower text column.
            const QString result = QString::fromStdString(formatter.formatResult(output.result));
            if (result.isEmpty()) {
                rows.push_back(makeRow(
                    blocks(makeBlock(line, styles.calculation, margin, contentWidth)), lineSpacing, Keep::Alone));
            } else {
                rows.push_back(makeRow(blocks(makeBlock(line, styles.calculation, margin, textColumnWidth),
                                           makeBlock(result, styles.result, resultX, resultWidth)),
                    lineSpacing, Keep::Alone));
            }
        } else if (output.parsed.as<ParsedLine::Comment>()) {
            rows.push_back(
                makeRow(blocks(makeBlock(line, styles.comment, margin, contentWidth)), lineSpacing, Keep::Alone));
        } else {
            // A line of any other kind leaves only a gap, and its text is not drawn.
            Row blank;
            blank.spacing = blankLineAdvance;
            blank.draws = false;
            rows.push_back(std::move(blank));
        }
    }
    return rows;
}

qreal NotebookPages::keptTogetherBottom(const std::vector<Row>& rows, size_t first, qreal top)
{
    qreal y = top;
    for (size_t i = first; i < rows.size(); ++i) {
        if (!rows[i].draws) {
            y += rows[i].spacing;
            continue;
        }
        if (rows[i].keep == Keep::Alone)
            return y + rows[i].height;
        y += rows[i].height + rows[i].spacing;
    }
    return y;
}

void NotebookPages::putOnPages(std::vector<Row> rows)
{
    // The distance from the top margin to this limit is the height makeRow caps rows at, so a row
    // at the top of a fresh page fits and one turn per row is enough.
    const qreal bottomLimit = m_pageSize.size(QPageSize::Point).height() - margin;
    m_pages.emplace_back();
    qreal y = margin;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // Blank lines draw nothing, so they never turn a page; the next block does when it must.
        if (!row.draws) {
            y += row.spacing;
            continue;
        }
        bool turn = y + row.height > bottomLimit;
        // A heading moves to the next page with its first line, unless even a fresh page cannot hold both.
        if (!turn && row.keep == Keep::WithNext && y > margin)
            turn = keptTogetherBottom(rows, i, y) > bottomLimit && keptTogetherBottom(rows, i, margin) <= bottomLimit;
        if (turn) {
            m_pages.emplace_back();
            // Starting over at the margin also drops any spacing or blank lines that ran past the
            // end of the previous page.
            y = margin;
        }
        for (Block& block : row.blocks) {
            block.origin.setY(y);
            m_pages.back().push_back(std::move(block));
        }
        y += row.height + row.spacing;
    }
}

// Defined here because a Block owns a QTextLayout, which the header only declares; destroying one
// needs the full type.
NotebookPages::~NotebookPages() = default;
NotebookPages::NotebookPages(NotebookPages&&) noexcept = default;
NotebookPages& NotebookPages::operator=(NotebookPages&&) noexcept = default;

bool NotebookPages::paint(QPainter& painter, QPagedPaintDevice& device, qreal scale) const
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // The painter already stands on the first page when it begins, so three pages need two
        // turns. After a failed turn, the pages painted before it remain on the device.
        if (i > 0 && !device.newPage())
            return false;
        // Without save and restore the scale would multiply from page to page: 2 on the first, 4
        // on the second.
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, m_pages[i]);
        painter.restore();
    }
    return true;
}

void NotebookPages::paintPage(QPainter& painter, const Page& page) const
{
    for (const Block& block : page) {
        painter.setPen(block.colour);
        if (!block.clips) {
            block.text->draw(&painter, block.origin);
            continue;
        }
        painter.save();
        // The rectangle is in points like the layout, and the painter's scale applies to it as
        // well.
        painter.setClipRect(QRectF(block.origin, QSizeF(block.width, block.height)), Qt::IntersectClip);
        // Lines wholly below the cut are left out, so the file holds no text that cannot be seen.
        for (int i = 0; i < block.text->lineCount(); ++i) {
            const QTextLine line = block.text->lineAt(i);
            // Line positions count from the block's top and grow downward, so the first line past
            // the cut ends the loop. With a cut at 684, a line starting at 680 is still drawn, and
            // the clip trims it.
            if (line.y() >= block.height)
                break;
            line.draw(&painter, block.origin);
        }
        painter.restore();
    }
}
