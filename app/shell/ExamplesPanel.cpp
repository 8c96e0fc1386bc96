/*
 * Shows a fixed table of example lines as clickable rows and narrows them by a search text. The
 * constructor builds the rows once, in table order, so that m_blocks[s] and m_rows[s][e] belong to
 * sections()[s] and its example e. An edit of the search field runs queryChanged, which asks
 * filteredSections what stays and then shows or hides the existing widgets. Arrow keys move
 * through visibleRows, which skips what the filter has hidden. A click hands the row's line to the
 * callback.
 */
#include "shell/ExamplesPanel.h"

#include <QAbstractButton>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "screen/ChartStyle.h"
#include "screen/EditorFonts.h"
#include "screen/FieldKeys.h"
#include "screen/TextStyle.h"
#include "screen/WordElide.h"
#include "shell/LocalizedText.h"

namespace {

constexpr int panelInset = 12;
constexpr int sectionSpacing = 14;
constexpr int rowSpacing = 2;
constexpr int headingExtraBelow = 2;
constexpr int rowInsetY = 4;
constexpr int rowTextGap = 1;
constexpr int hoverRadius = 5;
constexpr qreal hoverAlpha = 0.08;

bool contains(const QString& text, const QString& query)
{
    return LocalizedText::caseInsensitiveContains(text, query);
}

// One example: its line in the fixed-pitch body font over what it does in small grey type; the whole row clicks.
class ExampleRow : public QAbstractButton {
public:
    ExampleRow(const ExamplesPanel::Example& example, QWidget* parent)
        : QAbstractButton(parent)
        , m_example(example)
    {
        // paintEvent draws from m_example and not from this text, so changing the text later would
        // not change what is seen.
        setText(example.line);
        setToolTip(ExamplesPanel::tr("Add this line to the notebook"));
        setAccessibleName(ExamplesPanel::tr("%1. %2").arg(example.line, example.says));
        setAccessibleDescription(ExamplesPanel::tr("Adds this line to the notebook"));
        setCursor(Qt::PointingHandCursor);
        // Tab can reach a row, but a mouse click does not focus it, so after a click the keyboard
        // stays where it was, for example in the search field.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the row when the mouse enters or leaves, which the underMouse test in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(EditorFonts::monospaced(TextStyle::body().pixelSize()));
    }

    QSize sizeHint() const override
    {
        const int height
            = fontMetrics().height() + rowTextGap + QFontMetrics(TextStyle::caption()).height() + 2 * rowInsetY;
        return {fontMetrics().horizontalAdvance(m_example.line), height};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QColor tint = palette().color(QPalette::Text);
            // A pressed row doubles the tint, from 0.08 to 0.16, so a press is visible on a row
            // that is already tinted by hover or focus.
            tint.setAlphaF(isDown() ? 2 * hoverAlpha : hoverAlpha);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(rect()).adjusted(-4, 0, 4, 0), hoverRadius, hoverRadius);
        }
        const QFontMetrics lineMetrics = fontMetrics();
        const QFontMetrics captionMetrics(TextStyle::caption());
        QRect area = rect().adjusted(0, rowInsetY, 0, -rowInsetY);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::Text));
        // The line and the caption are each shortened to the row's width, because the panel has a
        // fixed size and its list does not scroll sideways.
        painter.drawText(QRect(area.left(), area.top(), area.width(), lineMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, WordElide::elided(m_example.line, QFontMetricsF(font()), area.width()));
        painter.setFont(TextStyle::caption());
        painter.setPen(ChartStyle::secondary(palette()));
        painter.drawText(
            QRect(area.left(), area.top() + lineMetrics.height() + rowTextGap, area.width(), captionMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            WordElide::elided(m_example.says, QFontMetricsF(TextStyle::caption()), area.width()));
    }

private:
    ExamplesPanel::Example m_example;
};

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The tr calls run at that moment too: a translator installed later does not change the
// table. Under Notes the lines themselves are translated, so there a click hands over translated
// text.
const QList<ExamplesPanel::Section>& ExamplesPanel::sections()
{
    static const QList<Section> table {
        {tr("Percentages"),
            {
                {QStringLiteral("20% of 5000"), tr("Part of an amount")},
                {QStringLiteral("5000 + 18%"), tr("Add tax or a tip")},
                {QStringLiteral("15% off 2000"), tr("A discount")},
            }},
        {tr("Names and totals"),
            {
                {QStringLiteral("monthly rent = 1200"), tr("Name a line, then use the name anywhere")},
                {QStringLiteral("total"), tr("Add up the lines above, to a blank line")},
                {QStringLiteral("average"), tr("Also median, min, max and count")},
                {QStringLiteral("prev * 2"), tr("Use the answer above")},
            }},
        {tr("Loans and savings"),
            {
                {QStringLiteral("loan 500000 at 8% for 5 years"), tr("The monthly payment (EMI)")},
                {QStringLiteral("loan interest on 500000 at 8% for 5 years"), tr("All the interest you'd pay")},
                {QStringLiteral("save 5000 monthly at 7% for 10 years"), tr("What saving adds up to")},
                {QStringLiteral("save 100000 in 3 years"), tr("How much to put aside each month")},
                {QStringLiteral("10000 at 7% for 5 years"), tr("Growth with yearly interest")},
            }},
        {tr("Money"),
            {
                {QStringLiteral("100 USD to INR"), tr("150+ currencies and major crypto")},
                {QStringLiteral("$20 + 15 EUR"), tr("Mix currencies")},
                {QStringLiteral("2.5 lakh + 5k"), tr("k, lakh, crore, million")},
            }},
        {tr("Dates and times"),
            {
                {QStringLiteral("days until 25 Dec"), tr("Count the days")},
                {QStringLiteral("today + 90 days"), tr("A date from now")},
                {QStringLiteral("3pm UTC in Tokyo"), tr("Time zones")},
                {QStringLiteral("time in New York"), tr("The time there now")},
            }},
        {tr("Units"),
            {
                {QStringLiteral("5 km to mi"), tr("Length, weight, volume, speed…")},
                {QStringLiteral("2 hours + 45 min"), tr("Add times")},
                {QStringLiteral("25 degC to degF"), tr("Temperature")},
            }},
        {tr("Notes"),
            {
                {tr("# Heading"), tr("A heading starts a new section")},
                {tr("// a note to yourself"), tr("Comments aren't calculated")},
                {tr("Groceries: 4500"), tr("A label before a sum")},
            }},
    };
    return table;
}

// Copies the matching examples in table order. In English, "tax" occurs only in "Add tax or a
// tip", so the result is one section, Percentages, holding just "5000 + 18%". A match on the title
// keeps the whole section: "money" returns the three examples under Money.
QList<ExamplesPanel::Section> ExamplesPanel::filteredSections(const QString& query)
{
    QList<Section> shown;
    for (const Section& section : sections()) {
        Section kept {section.title, {}};
        for (const Example& example : section.examples) {
            if (query.isEmpty() || contains(example.line, query) || contains(example.says, query)
                || contains(section.title, query))
                kept.examples.append(example);
        }
        // A section without matches is left out entirely, which lets queryChanged read its absence
        // as "hide the block" and an empty result as "nothing found".
        if (!kept.examples.isEmpty())
            shown.append(std::move(kept));
    }
    return shown;
}

ExamplesPanel::ExamplesPanel(Insert onInsert, QWidget* parent)
    : QWidget(parent)
    , m_onInsert(std::move(onInsert))
    , m_search(new QLineEdit(this))
    , m_noMatch(new QLabel(tr(qUtf8Printable(noMatchText))))
{
    setObjectName(QStringLiteral("examples-panel"));
    setFixedSize(panelSize);

    m_search->setObjectName(QStringLiteral("examples-search"));
    m_search->setPlaceholderText(tr(qUtf8Printable(searchPrompt)));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &ExamplesPanel::queryChanged);
    // The handler returns true only after moving the focus. With a modifier held, or no rows to go
    // to, it returns false and leaves the focus in the search field.
    new FieldKeys(m_search, {}, [this](const QKeyEvent& key) {
        // Down goes on from the search into the examples found.
        if (key.key() != Qt::Key_Down || key.modifiers() != Qt::NoModifier || visibleRows().isEmpty())
            return false;
        visibleRows().first()->setFocus(Qt::TabFocusReason);
        return true;
    });

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    // Created without a parent, as setWidget below hands it to the scroll area. The no-match label
    // also starts without one and becomes a child of this widget when it is added to the layout.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(panelInset, panelInset, panelInset, panelInset);
    contentLayout->setSpacing(sectionSpacing);
    for (const Section& section : sections()) {
        auto* block = new QWidget(content);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(rowSpacing);
        auto* heading = new QLabel(section.title, block);
        heading->setFont(TextStyle::headline());
        heading->setTextFormat(Qt::PlainText);
        heading->setContentsMargins(0, 0, 0, headingExtraBelow);
        blockLayout->addWidget(heading);
        QList<QAbstractButton*> rows;
        for (const Example& example : section.examples) {
            auto* row = new ExampleRow(example, block);
            // The line is copied into the lambda, so the click does not depend on the loop
            // variable. An empty callback is allowed; the click then does nothing.
            connect(row, &QAbstractButton::clicked, this, [this, line = example.line] {
                if (m_onInsert)
                    m_onInsert(line);
            });
            // The filter sees a row's keys before the row does. Without it, QAbstractButton would
            // apply its own arrow key handling, which knows nothing of the search field.
            row->installEventFilter(this);
            blockLayout->addWidget(row);
            rows.append(row);
        }
        contentLayout->addWidget(block);
        // Appended exactly once per section, in loop order, together with its rows. queryChanged
        // indexes both lists by table position, so skipping or reordering a section here would
        // hide the wrong widgets.
        m_blocks.append(block);
        m_rows.append(rows);
    }
    m_noMatch->setForegroundRole(ChartStyle::secondaryRole);
    // An explicit hide keeps the label hidden when the panel is shown; queryChanged brings it up
    // when a search finds nothing.
    m_noMatch->hide();
    contentLayout->addWidget(m_noMatch);
    // Takes up the spare height, so that a few remaining sections stay at the top and do not
    // spread over the list.
    contentLayout->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("examples-list"));
    // Tab goes from the search straight to the examples; the list scrolls to the one that has the keys.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    // The content follows the viewport's width, so long rows are elided instead of running out of
    // reach past the right edge. The vertical bar is permanently on, which keeps that width the
    // same however few rows a search leaves.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(panelInset, panelInset, panelInset, panelInset);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    layout->addWidget(divider);
    layout->addWidget(scroll, 1);
}

QList<QAbstractButton*> ExamplesPanel::visibleRows() const
{
    QList<QAbstractButton*> shown;
    for (const auto& rows : m_rows) {
        for (QAbstractButton* row : rows) {
            // isHidden reports an explicit hide, whereas isVisible would be false for the rows as
            // long as the panel itself is not on screen. Hiding a block does not mark its rows as
            // hidden, so the block is asked as well.
            if (!row->isHidden() && !row->parentWidget()->isHidden())
                shown.append(row);
        }
    }
    return shown;
}

bool ExamplesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Up and Down walk the examples shown, as in a list; Up from the first goes back to the search.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return QWidget::eventFilter(watched, event);
    const QList<QAbstractButton*> rows = visibleRows();
    // The constructor installs this filter on rows only, which is what makes the cast valid. A row
    // that is not currently shown gives -1 and keeps its default handling.
    const qsizetype at = rows.indexOf(static_cast<QAbstractButton*>(watched));
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    // With three rows shown, Up on row 0 gives -1 and goes to the search field, while Down on row
    // 2 gives 3, which is past the end, and the focus stays.
    const qsizetype target = at + (key->key() == Qt::Key_Down ? 1 : -1);
    if (target < 0)
        m_search->setFocus(Qt::BacktabFocusReason);
    else if (target < rows.size())
        rows[target]->setFocus(key->key() == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The key is consumed even when the focus did not move, so Down on the last row triggers
    // nothing else.
    return true;
}

void ExamplesPanel::queryChanged()
{
    const QString query = m_search->text();
    const QList<Section> shown = filteredSections(query);
    for (qsizetype s = 0; s < sections().size(); ++s) {
        const Section& section = sections()[s];
        // Sections are paired by title, so titles must differ from each other in every
        // translation; with two alike, both would be compared with the first one found. Examples
        // are paired by their line and description together.
        const auto found = std::find_if(
            shown.begin(), shown.end(), [&](const Section& kept) { return kept.title == section.title; });
        // Hiding the block takes its heading along, and the layout then reserves no room for it.
        // For "tax" only block 0 stays, with only m_rows[0][1] shown in it.
        m_blocks[s]->setVisible(found != shown.end());
        for (qsizetype e = 0; e < section.examples.size(); ++e) {
            m_rows[s][e]->setVisible(found != shown.end() && found->examples.contains(section.examples[e]));
        }
    }
    m_noMatch->setVisible(shown.isEmpty());
}
