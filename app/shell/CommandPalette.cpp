/*
 * Shows a searchable list of commands over a host widget and runs the one chosen. The text in the
 * field determines m_filtered, positions in m_commands, and the model, the visible parts and the
 * height follow from it; m_highlighted is a row of m_filtered, not a position in m_commands.
 * Choosing, Escape and loss of focus all lead to dismiss(), which takes effect once, so a palette
 * serves for one showing. The widget is larger than its panel by the room for the painted shadow,
 * which the placing has to take into account.
 */
#include "shell/CommandPalette.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "screen/ChartStyle.h"
#include "screen/EditorFonts.h"
#include "screen/FieldKeys.h"
#include "screen/SymbolIcon.h"
#include "shell/PaletteRows.h"
#include "shell/PaletteSearch.h"

namespace {

constexpr int fieldInset = 12;
constexpr int fieldSpacing = 8;
constexpr int fieldFontSize = 16;
constexpr int searchSymbolSize = 16;
constexpr int listInset = 6;
// Used in halves, one on each side of a row, so an odd value would lose a pixel to integer
// division.
constexpr int rowGap = 2;
constexpr qreal shadowAlpha = 0.2;

} // namespace

// The initialisers rely on the order of declaration: m_commands comes before the model built from
// it, and m_panel before its children.
CommandPalette::CommandPalette(QList<PaletteCommand> commands, QWidget* host)
    : QWidget(host)
    , m_commands(std::move(commands))
    , m_host(host)
    , m_area(host)
    , m_panel(new QWidget(this))
    , m_field(new QLineEdit(m_panel))
    , m_list(new QListView(m_panel))
    , m_noMatches(new QLabel(tr(qUtf8Printable(noMatchesText)), m_panel))
    , m_model(new PaletteListModel(m_commands, this))
{
    setObjectName(QStringLiteral("command-palette-overlay"));
    m_panel->setObjectName(QStringLiteral("command-palette"));
    m_panel->setAccessibleName(tr("Command palette"));
    // Hidden explicitly, or the palette would appear together with a host that is shown later.
    hide();

    auto* divider = new QFrame(m_panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addLayout(makeSearchRow());
    panelLayout->addWidget(divider);
    panelLayout->addLayout(makeList());
    panelLayout->addWidget(m_noMatches);

    auto* layout = new QVBoxLayout(this);
    // The shadow lies 8 lower than the panel, so the room is 28 - 8 = 20 above and 28 + 8 = 36
    // below.
    layout->setContentsMargins(shadowMargin, shadowMargin - shadowOffsetY, shadowMargin, shadowMargin + shadowOffsetY);
    layout->addWidget(m_panel);

    connect(m_field, &QLineEdit::textChanged, this, &CommandPalette::queryChanged);
    // Fires only when the field itself loses the focus, so nothing closes the palette before the
    // field has first had it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == m_field && now != m_field)
            dismiss();
    });
    if (m_host)
        m_host->installEventFilter(this);
    // Fills the list for the empty query and gives the palette its first size.
    queryChanged();
}

CommandPalette::~CommandPalette() = default;

QLayout* CommandPalette::makeSearchRow()
{
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(fieldInset, fieldInset, fieldInset, fieldInset);
    searchRow->setSpacing(fieldSpacing);
    searchRow->addWidget(new SymbolIcon(QStringLiteral("magnifyingglass"), searchSymbolSize, ChartStyle::secondary));
    m_field->setObjectName(QStringLiteral("palette-field"));
    m_field->setPlaceholderText(tr(qUtf8Printable(promptText)));
    m_field->setFrame(false);
    m_field->setFont(EditorFonts::proportional(fieldFontSize));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    // The palette's keys are its own while it is open, whatever the window binds them to.
    new FieldKeys(m_field, {Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down}, [this](const QKeyEvent& key) {
        switch (key.key()) {
        case Qt::Key_Down:
            moveHighlight(+1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_Escape:
            dismiss();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runHighlighted();
            return true;
        default:
            return false;
        }
    });
    searchRow->addWidget(m_field, 1);
    return searchRow;
}

QLayout* CommandPalette::makeList()
{
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PaletteRowDelegate(m_list));
    // Clicks choose a row without taking the focus from the field, which would close the palette first.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list puts this space around every item, so two neighbours stand a whole rowGap apart.
    m_list->setSpacing(rowGap / 2);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The highlight is the model's, set by setHighlighted(), and not a selection of the view.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows with a subtitle may differ in height from those without.
    m_list->setUniformItemSizes(false);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(listPalette);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // runHighlighted() reads m_highlighted, so the clicked row has to be set first.
        setHighlighted(index.row());
        runHighlighted();
    });

    m_noMatches->setForegroundRole(ChartStyle::secondaryRole);
    m_noMatches->setContentsMargins(fieldInset + listInset, listInset, fieldInset, listInset + fieldInset);

    // The list's inset, short of the half gap its rows keep on every side.
    auto* listBox = new QVBoxLayout;
    // 6 - 2 / 2 = 5, and the 1 that a row keeps around itself makes up the 6.
    const int inset = listInset - rowGap / 2;
    listBox->setContentsMargins(inset, inset, inset, inset);
    listBox->addWidget(m_list);
    return listBox;
}

void CommandPalette::setArea(QWidget* area)
{
    // The host keeps the filter installed by the constructor; only the filter of a separate area
    // comes and goes.
    if (m_area && m_area != m_host)
        m_area->removeEventFilter(this);
    m_area = area ? area : m_host.data();
    if (m_area && m_area != m_host)
        m_area->installEventFilter(this);
    placeOverHost();
}

void CommandPalette::present()
{
    // Read before the field takes the focus, as afterwards it would name the field.
    m_previousFocus = QApplication::focusWidget();
    placeOverHost();
    show();
    raise();
    QTimer::singleShot(0, this, [this] {
        // The palette may have been closed before this turn came.
        if (!m_dismissed)
            m_field->setFocus(Qt::PopupFocusReason);
    });
}

void CommandPalette::queryChanged()
{
    m_filtered = PaletteSearch::filter(m_commands, m_field->text());
    m_model->setRows(m_filtered);
    // An old row number could lie past the end of the new rows. Without rows it is 0 too, which is
    // why runHighlighted() checks the range.
    m_highlighted = 0;
    m_list->setVisible(!m_filtered.isEmpty());
    m_noMatches->setVisible(m_filtered.isEmpty());
    if (!m_filtered.isEmpty())
        m_list->scrollToTop();
    updateHeight();
}

void CommandPalette::setHighlighted(int row)
{
    m_highlighted = row;
    m_model->setHighlighted(row);
    if (row >= 0 && row < m_filtered.size())
        m_list->scrollTo(m_model->index(row));
}

void CommandPalette::moveHighlight(int step)
{
    const auto count = int(m_filtered.size());
    if (count == 0)
        return;
    // The remainder of a negative number is negative in C++, hence the second step. With 5 rows,
    // going up from 0 gives -1, then 4; going down from 4 gives 5 % 5 = 0.
    setHighlighted(((m_highlighted + step) % count + count) % count);
}

void CommandPalette::runHighlighted()
{
    if (m_dismissed || m_highlighted < 0 || m_highlighted >= m_filtered.size())
        return;
    // The command and the host are copied out first, because dismiss() emits closed(), and a
    // receiver may delete the palette.
    std::function<void()> run = m_commands[m_filtered[m_highlighted]].run;
    QPointer<QWidget> host = m_host;
    dismiss();
    // After this event and the closing: a command that opens a panel opens it with the palette gone.
    if (host && run)
        QTimer::singleShot(0, host, std::move(run));
}

void CommandPalette::dismiss()
{
    if (m_dismissed)
        return;
    // Set before hiding: hide() takes the focus from the field, and the focus handler then calls
    // dismiss() again, which must not emit closed() twice.
    m_dismissed = true;
    // Asked before hide() takes it away. If the focus has already gone elsewhere, as after a click
    // in another field, it is left there.
    const bool hadFocus = m_field->hasFocus();
    hide();
    if (hadFocus && m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // Comes last, since nothing here may be touched once a receiver has deleted the palette.
    emit closed();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_host || watched == m_area)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeOverHost();
        // The event is only observed; the host or the area still handles it.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::updateHeight()
{
    // As tall as the rows, up to the list's most; the list's own inset is outside it.
    const int most = maximumListHeight - 2 * (listInset - rowGap / 2);
    // The limit for the rows is 320 - 2 * 5 = 310, which with the inset fills the 320 allowed. The
    // sum stops there, so a long list is not added up to its end.
    int listHeight = 0;
    for (qsizetype position : std::as_const(m_filtered)) {
        listHeight += PaletteRowDelegate::rowHeight(m_commands[position].subtitle.has_value()) + rowGap;
        if (listHeight >= most)
            break;
    }
    m_list->setFixedHeight(std::min(listHeight, most));
    m_panel->setFixedWidth(panelWidth);
    adjustSize();
    placeOverHost();
}

void CommandPalette::placeOverHost()
{
    if (!m_host || !m_area)
        return;
    // The palette is a child of the host, so the area is mapped into the host's coordinates;
    // mapTo() needs the area to lie inside the host.
    const QRect area = m_area == m_host ? m_host->rect() : QRect(m_area->mapTo(m_host, QPoint(0, 0)), m_area->size());
    const QSize size = sizeHint();
    // Places the widget so that the panel lands right. In an area 1000 wide the widget, 520 + 2 *
    // 28 = 576, starts at 212 and the panel at 240, the centre; its top is at 60 - 20 = 40 and the
    // panel's at 60.
    setGeometry(area.left() + (area.width() - size.width()) / 2,
        area.top() + topOffset - (shadowMargin - shadowOffsetY), size.width(), size.height());
}

void CommandPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(m_panel->geometry());

    // A soft shadow below the panel: rings fading outwards, as dark in sum as the shadow's opacity.
    constexpr int rings = 12;
    for (int ring = rings; ring >= 1; --ring) {
        // Runs from 28 * 12 / 14 = 24 for the outermost ring down to 2, so the shadow ends inside
        // the margin of 28.
        const qreal spread = shadowMargin * ring / qreal(rings + 2);
        QPainterPath path;
        path.addRoundedRect(panel.translated(0, shadowOffsetY).adjusted(-spread, -spread, spread, spread),
            cornerRadius + spread, cornerRadius + spread);
        // Each ring has an alpha of int(255 * 0.2 / 12) = 4; near the panel all twelve overlap,
        // and the shade thins out as fewer do.
        painter.fillPath(path, QColor(0, 0, 0, int(255 * shadowAlpha / rings)));
    }

    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    // Opaque: a child widget cannot blur what lies under it, and any see-through shows the lines beneath as noise.
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    QPainterPath outline;
    // Half a pixel inwards, a pen of width 1 covers whole pixels just inside the edge instead of
    // straddling it.
    outline.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.drawPath(outline);
}
