/*
 * Shows one of three things for the caret's line: a chart over time, the bars of its section, or a
 * notice that there is nothing to chart. Changes of caret, output, text or number format end in
 * refresh, which picks the content; a time series wins over section bars. The series comes through
 * a callback from the session, requested while the panel is visible and the caret line or output
 * count differs from the last request. Section bars are built on the spot from the notebook's text
 * and the session's output.
 */
#include "screen/ChartPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "CalcCore/text/TextUtil.h"
#include "screen/CalcTextView.h"
#include "screen/ChartNumbers.h"
#include "screen/ChartStyle.h"
#include "screen/EditorController.h"
#include "screen/SectionBarList.h"
#include "screen/TimeChart.h"
#include "screen/UnavailableView.h"
#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"

namespace {

// Three bars of different heights standing on an axis.
void paintBarChartSymbol(QPainter& painter, const QRectF& square, const QColor& color)
{
    // The symbol is drawn on a grid 20 units wide, so it scales with the square; the bars end one
    // unit above the axis line.
    const qreal unit = square.width() / 20;
    const qreal base = square.bottom() - 3 * unit;
    const qreal heights[] = {6, 12, 9};
    QPainterPath bars;
    for (int i = 0; i < 3; ++i) {
        const QRectF bar(
            square.left() + (4 + i * 4.5) * unit, base - heights[i] * unit - unit, 3 * unit, heights[i] * unit);
        bars.addRoundedRect(bar, unit * 0.8, unit * 0.8);
    }
    painter.fillPath(bars, color);
    painter.setPen(QPen(color, 1.5 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(square.left() + 2.5 * unit, base), QPointF(square.right() - 2.5 * unit, base));
}

QLabel* plainLabel(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Titles come from notebook headings: shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

ChartPanel::ChartPanel(
    Notebook* notebook, NotebookSession* session, EditorController* editor, AppSettings& settings, QWidget* parent)
    : QScrollArea(parent)
    , m_session(session)
    , m_editor(editor)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("chart-panel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* column = new QWidget(this);
    m_title = plainLabel(ChartStyle::headline(), column);
    m_timeGroup = new QWidget(column);
    m_caption = plainLabel(ChartStyle::callout(), m_timeGroup);
    m_caption->setForegroundRole(ChartStyle::secondaryRole);
    m_timeChart = new TimeChart(m_timeGroup);
    auto* timeLayout = new QVBoxLayout(m_timeGroup);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(captionSpacing);
    timeLayout->addWidget(m_caption);
    timeLayout->addWidget(m_timeChart);
    m_barList = new SectionBarList(column);
    m_unavailable = new UnavailableView(tr("Nothing to chart here"),
        tr("Click a section with two or more amounts, or a loan or savings line."), paintBarChartSymbol, column);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(itemSpacing);
    layout->addWidget(m_title);
    layout->addWidget(m_timeGroup);
    layout->addWidget(m_barList);
    layout->addWidget(m_unavailable);
    layout->addStretch(1);
    setWidget(column);

    connect(m_timeChart, &TimeChart::hoveredChanged, this, &ChartPanel::updateCaption);
    if (m_session) {
        connect(m_session, &NotebookSession::outputChanged, this, [this] {
            // The count makes the key differ even when the caret has not moved, so new results
            // request the series again.
            ++m_outputChanges;
            keyChanged();
            refresh();
        });
    }
    if (m_editor) {
        connect(m_editor, &EditorController::caretLineChanged, this, [this] {
            // A request made here refreshes again through its callback, so the refresh below need
            // not wait for it.
            keyChanged();
            refresh();
        });
    }
    connect(&m_settings, &AppSettings::groupingChanged, this, &ChartPanel::refresh);
    connect(&m_settings, &AppSettings::decimalsChanged, this, &ChartPanel::refresh);
    // This comes last because it refreshes, which needs the widgets created above.
    setNotebook(notebook);
}

void ChartPanel::setNotebook(Notebook* notebook)
{
    // Without this, edits in the previous notebook would still mark the lines stale and refresh
    // the panel.
    if (m_notebook)
        disconnect(m_notebook, nullptr, this, nullptr);
    m_notebook = notebook;
    if (m_notebook)
        connect(m_notebook, &Notebook::textChanged, this, &ChartPanel::textChanged);
    textChanged();
}

QString ChartPanel::title() const
{
    // The label keeps its old text while hidden, so that text must not be reported then.
    return m_content == Content::Unavailable ? QString() : m_title->text();
}

QString ChartPanel::caption() const
{
    return m_caption->text();
}

void ChartPanel::loadSeries()
{
    // The key is stored before asking, so a repeated signal for the same line and output makes no
    // second request.
    m_loadedKey = currentKey();
    if (!m_session)
        return;
    m_session->series(size_t(m_loadedKey->line), this, [this](const std::optional<LineSeries>& series) {
        m_series = series;
        refresh();
    });
}

void ChartPanel::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Caret moves and new output while hidden changed the key without a request, so the comparison
    // catches up here.
    if (currentKey() != m_loadedKey)
        loadSeries();
}

ChartPanel::Key ChartPanel::currentKey() const
{
    return {m_editor ? m_editor->caretLine() : 0, m_outputChanges};
}

void ChartPanel::keyChanged()
{
    // A hidden panel asks when it is shown again.
    if (isVisible() && currentKey() != m_loadedKey)
        loadSeries();
}

void ChartPanel::textChanged()
{
    m_linesStale = true;
    refresh();
}

std::optional<SectionChart> ChartPanel::sectionChart()
{
    if (!m_session || !m_session->output())
        return std::nullopt;
    // Splitting the text is put off until a section chart is needed, and caret moves reuse the
    // lines already split.
    if (m_linesStale) {
        m_text = m_notebook ? m_notebook->text().toStdString() : std::string();
        m_lines = TextUtil::lines(m_text);
        m_linesStale = false;
    }
    return SectionChart::build(currentKey().line, m_lines, *m_session->output(), m_settings.formatter());
}

void ChartPanel::refresh()
{
    if (m_series && m_series->values.size() >= 2) {
        const auto& values = m_series->values;
        // A series ending below its start is titled as a debt: 1000 falling to 0 reads as left to
        // pay. An equal or higher end counts as growth.
        m_title->setText(values.front() > values.back() ? tr("Left to pay") : tr("Growth"));
        m_timeChart->setSeries(*m_series);
        m_timeChart->setAccessibleName(m_title->text());
        // The caption is written from the chart's own series, so setSeries has to come first.
        updateCaption();
        showContent(Content::TimeChart);
    } else if (auto chart = sectionChart()) {
        m_title->setText(chart->title ? QString::fromStdString(*chart->title) : tr("This section"));
        // The bars spring from their old lengths only when bars were showing already.
        const bool animated = m_content == Content::SectionChart && isVisible();
        m_barList->setChart(*chart, animated ? SectionBarList::Motion::Animated : SectionBarList::Motion::Immediate);
        // This comes after the choice of motion, which reads the content shown until now.
        showContent(Content::SectionChart);
    } else {
        showContent(Content::Unavailable);
    }
}

void ChartPanel::showContent(Content content)
{
    m_content = content;
    m_title->setVisible(content != Content::Unavailable);
    m_timeGroup->setVisible(content == Content::TimeChart);
    m_barList->setVisible(content == Content::SectionChart);
    m_unavailable->setVisible(content == Content::Unavailable);
}

void ChartPanel::updateCaption()
{
    const LineSeries& series = m_timeChart->series();
    if (series.values.empty())
        return;
    // Index 0 is the starting value, so an index equals the periods passed: 13 monthly values end
    // at 12 months.
    const int last = int(series.values.size()) - 1;
    const std::optional<int> hovered = m_timeChart->hovered();
    // Without a hovered point, or with one outside the series, the caption tells the final value.
    const int selected = hovered && *hovered >= 0 && *hovered <= last ? *hovered : last;
    // One whole sentence per period and count, so a translation can order and inflect it.
    const bool yearly = series.step == "year";
    const QString caption = selected == 1 ? (yearly ? tr("%1 after 1 year") : tr("%1 after 1 month"))
        : yearly                          ? tr("%1 after %n years", nullptr, selected)
                                          : tr("%1 after %n months", nullptr, selected);
    // The count was already filled in by tr, which leaves %1 for the amount here.
    m_caption->setText(caption.arg(ChartNumbers::current().whole(series.values[size_t(selected)])));
    m_timeChart->setAccessibleDescription(m_caption->text());
}
