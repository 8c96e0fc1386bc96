/*
 * Keeps a tree of rows in step with the store, and turns clicks, keys and menu choices into
 * signals, record changes or action calls. rebuild() flattens the sections into a list of entries,
 * has populate() make the rows anew only when that list differs from m_layout, then refreshes
 * titles and previews in place. Store changes reach it through a timer, search edits directly.
 * m_selection holds the chosen notebook apart from the tree's own current item. Code that only
 * restores that choice blocks the tree's signals, so it is not reported as a move by the user.
 */
#include "shell/SidebarView.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "screen/ChartStyle.h"
#include "screen/FieldKeys.h"
#include "shell/SidebarRowDelegate.h"
#include "store/Notebook.h"
#include "store/NotebookStore.h"

namespace {

constexpr int searchInset = 8;

// The section titles are looked up at each call, so the translation installed by then applies; a
// constant could be set before any translator is there.
QString pinnedTitle()
{
    return SidebarView::tr("Pinned");
}

QString looseTitle()
{
    return SidebarView::tr("Notebooks");
}

QString deletedTitle()
{
    return SidebarView::tr("Recently Deleted");
}

// Menus read "&" as the mark of a mnemonic; a folder name is shown as written.
QString menuText(QString text)
{
    // "R&D" becomes "R&&D", which a menu draws as "R&D". Only the label is changed this way, not
    // the name given to the record.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The empty-state label is a child of the tree's viewport, outside any layout, so it lies over the
// list and is placed by hand. Its initializer reads m_tree, so m_tree must stay declared before
// it.
SidebarView::SidebarView(NotebookStore& store, SidebarActions actions, const QString& newNotebookKeys, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_newNotebookKeys(newNotebookKeys)
    , m_search(new QLineEdit(this))
    , m_tree(new QTreeWidget(this))
    , m_emptyState(new QLabel(m_tree->viewport()))
{
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);

    m_search->setObjectName(QStringLiteral("sidebar-search"));
    m_search->setPlaceholderText(tr("Search notebooks"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(tr("Search notebooks"));
    new FieldKeys(m_search, {}, [this](const QKeyEvent& key) {
        // Escape empties the search first; an empty field lets it go on to whatever lies over the window.
        if (key.key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
        // Down goes on into the notebooks found.
        if (key.key() == Qt::Key_Down && key.modifiers() == Qt::NoModifier) {
            m_tree->setFocus(Qt::TabFocusReason);
            // When the list already has a current item, the keys carry on from there instead of
            // jumping to the top.
            if (!m_tree->currentItem() && !keyStops().isEmpty())
                moveTo(keyStops().first());
            return true;
        }
        return false;
    });

    m_tree->setObjectName(QStringLiteral("sidebar"));
    m_tree->setAccessibleName(tr("Notebooks"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(false);
    // The tree cannot be folded by its own controls. Folding goes through setShowsDeleted(), which
    // keeps m_showsDeleted and the tree in agreement.
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setIndentation(0);
    m_tree->setUniformRowHeights(false);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not own its delegate, so the tree is also made its parent.
    m_tree->setItemDelegate(new SidebarRowDelegate(m_tree));
    // Keys, focus changes and the keyboard's menu request arrive at the tree, while mouse presses
    // and resizes arrive at its viewport, so both are watched.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);

    m_emptyState->setAlignment(Qt::AlignCenter);
    m_emptyState->setTextFormat(Qt::PlainText);
    m_emptyState->setWordWrap(true);
    m_emptyState->setForegroundRole(ChartStyle::secondaryRole);
    m_emptyState->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, searchInset, 0, 0);
    layout->setSpacing(searchInset);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(searchInset, 0, searchInset, 0);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    layout->addWidget(m_tree, 1);

    // Several store changes in one turn of the event loop restart the same timer and end in a
    // single rebuild.
    m_rebuildTimer.setSingleShot(true);
    m_rebuildTimer.setInterval(0);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &SidebarView::rebuild);
    connect(&m_store, &NotebookStore::notebooksChanged, this, &SidebarView::scheduleRebuild);
    connect(m_search, &QLineEdit::textChanged, this, &SidebarView::rebuild);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &SidebarView::selectionChangedByUser);
    connect(m_tree, &QTreeWidget::itemClicked, this, &SidebarView::itemClicked);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &SidebarView::showContextMenu);

    // With an empty store the layout equals the empty m_layout, so no rows are made, but this call
    // still brings up the empty state.
    rebuild();
}

void SidebarView::scheduleRebuild()
{
    m_rebuildTimer.start();
}

void SidebarView::rebuild()
{
    // This run reads the store as it is now, so a rebuild still waiting on the timer would only
    // repeat it.
    m_rebuildTimer.stop();
    const SidebarSections sections = SidebarView::sections(m_store.notebooks(), m_search->text());

    // A row's entry carries the notebook's id. A header's id is only a mark: -1 for the section
    // that folds, 0 for the others. Pinned notebook 5 and loose notebook 7 give Pinned/0, 5,
    // Notebooks/0, 7.
    QList<Entry> layout;
    auto addRows = [&layout](const QList<Notebook*>& notebooks) {
        for (const Notebook* notebook : notebooks)
            layout.append({QString(), notebook->id(), false});
    };
    if (!sections.pinned.isEmpty()) {
        layout.append({pinnedTitle(), 0, true});
        addRows(sections.pinned);
    }
    // Deleted notebooks do not bring in the header: loose 7 with deleted 9 gives 7, Recently
    // Deleted/-1, 9.
    if (!sections.loose.isEmpty()) {
        // Loose notebooks alone need no header.
        if (!sections.pinned.isEmpty() || !sections.groups.isEmpty())
            layout.append({looseTitle(), 0, true});
        addRows(sections.loose);
    }
    for (const auto& group : sections.groups) {
        layout.append({group.folder, 0, true});
        addRows(group.notebooks);
    }
    if (!sections.deleted.isEmpty()) {
        layout.append({deletedTitle(), -1, true});
        addRows(sections.deleted);
    }

    // Equal lists mean the same headers and ids in the same order, so the items stay, and with
    // them the scroll position and the current item. New rows have no text yet, so the loop below
    // has to come after this.
    if (layout != m_layout)
        populate(layout);

    // Titles and previews follow typing without the rows being made again.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, SidebarRowDelegate::HeaderRole).toBool())
            continue;
        const Notebook* notebook = m_store.notebook(item->data(0, SidebarRowDelegate::IdRole).toLongLong());
        if (!notebook)
            continue;
        const QString title = notebook->displayTitle();
        const QString preview = notebook->preview();
        if (item->text(0) != title)
            item->setText(0, title);
        if (item->data(0, SidebarRowDelegate::PreviewRole).toString() != preview)
            item->setData(0, SidebarRowDelegate::PreviewRole, preview);
    }
    updateEmptyState(sections);
}

// Makes every item again from the layout. Clearing the tree and setting its current item would
// otherwise reach selectionChangedByUser() as if the user had moved, hence the blocked signals.
void SidebarView::populate(const QList<Entry>& layout)
{
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    QTreeWidgetItem* section = nullptr;
    QTreeWidgetItem* deletedSection = nullptr;
    QTreeWidgetItem* selected = nullptr;
    for (const Entry& entry : layout) {
        if (entry.isHeader) {
            section = new QTreeWidgetItem(m_tree, {entry.header});
            section->setData(0, SidebarRowDelegate::HeaderRole, true);
            // Without the selectable flag a header can still be clicked and be the current item,
            // but it never becomes the selection.
            section->setFlags(Qt::ItemIsEnabled);
            if (entry.id == -1) {
                section->setData(0, SidebarRowDelegate::CollapsibleRole, true);
                deletedSection = section;
            }
            continue;
        }
        // Loose rows without a header come first in the layout, while section is still null, and
        // become top-level items.
        auto* row = section ? new QTreeWidgetItem(section) : new QTreeWidgetItem(m_tree);
        row->setData(0, SidebarRowDelegate::IdRole, entry.id);
        row->setData(0, SidebarRowDelegate::AccessibleIdRole, SidebarRowDelegate::notebookRowId);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (entry.id == m_selection)
            selected = row;
    }
    // New items start out collapsed, so all are opened first; then the deleted section gets back
    // the state that m_showsDeleted keeps across rebuilds.
    m_tree->expandAll();
    if (deletedSection)
        deletedSection->setExpanded(m_showsDeleted);
    // When the search hides the chosen notebook nothing is marked, but m_selection keeps its id,
    // so the row is marked again once a later layout contains it.
    if (selected)
        m_tree->setCurrentItem(selected);
    m_layout = layout;
}

void SidebarView::updateEmptyState(const SidebarSections& sections)
{
    // visibleOrder() leaves the deleted notebooks out, so they are tested separately: a list
    // holding only a folded Recently Deleted section is not empty.
    const bool empty = visibleOrder(sections).isEmpty() && sections.deleted.isEmpty();
    if (empty) {
        m_emptyState->setText(m_search->text().isEmpty() ? tr(qUtf8Printable(noNotebooksText)).arg(m_newNotebookKeys)
                                                         : tr(qUtf8Printable(noMatchText)));
        // The label's height depends on how its text wraps, so it is placed after the text is set.
        placeEmptyState();
    }
    m_emptyState->setVisible(empty);
}

// Centres the label vertically with 8 pixels free on either side. In a viewport of 220 by 400, a
// text 40 high at width 204 goes to x 8, y 180.
void SidebarView::placeEmptyState()
{
    const QRect area = m_tree->viewport()->rect();
    const int height = m_emptyState->heightForWidth(area.width() - 16);
    m_emptyState->setGeometry(8, (area.height() - height) / 2, area.width() - 16, height);
}

// Sees the events before the tree and its viewport do. Returning true ends an event here; the rest
// go on to their usual handling.
bool SidebarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree) {
        if (event->type() == QEvent::KeyPress)
            return listKey(*static_cast<QKeyEvent*>(event));
        // The selected row shows whether the list has the keys.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_tree->viewport()->update();
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // From the keyboard the menu is the current row's, under that row.
            QTreeWidgetItem* item = m_tree->currentItem();
            if (item && !item->data(0, SidebarRowDelegate::HeaderRole).toBool()) {
                if (QMenu* menu = contextMenu(item->data(0, SidebarRowDelegate::IdRole).toLongLong())) {
                    // Opened from the keys, it starts on its first item, so Return acts at once.
                    menu->setActiveAction(menu->actions().value(0));
                    const QRect row = m_tree->visualItemRect(item);
                    menu->popup(m_tree->viewport()->mapToGlobal(
                        QPoint(row.left() + SidebarRowDelegate::horizontalInset, row.bottom())));
                }
            }
            // Taken on a header or with no current item too; otherwise the tree would go on to
            // send customContextMenuRequested for the same key.
            return true;
        }
    }
    // No layout moves the empty-state label, so each resize places it again. Swallowing the right
    // press does not cost the menu, since the request for it is an event of its own.
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::Resize)
            placeEmptyState();
        // A row's menu acts on its own notebook; opening it leaves the window's selection alone.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The id is kept even when no row shows it, so populate() can mark the row when it appears.
void SidebarView::setSelection(qint64 id)
{
    m_selection = id;
    const QSignalBlocker blocker(m_tree);
    if (QTreeWidgetItem* row = rowFor(id)) {
        m_tree->setCurrentItem(row);
    } else {
        // Selection and current item are separate states in the tree, so each is cleared.
        m_tree->clearSelection();
        m_tree->setCurrentItem(nullptr);
    }
    m_tree->viewport()->update();
}

// The state is stored even while there is no deleted section; populate() applies it when one
// appears.
void SidebarView::setShowsDeleted(bool shows)
{
    m_showsDeleted = shows;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (item->data(0, SidebarRowDelegate::CollapsibleRole).toBool())
            item->setExpanded(shows);
    }
}

// Runs for selection changes made while the tree's signals are not blocked, which includes those
// moveTo() makes for the keys.
void SidebarView::selectionChangedByUser()
{
    const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
    if (items.size() != 1 || items.first()->data(0, SidebarRowDelegate::HeaderRole).toBool()) {
        // A click on a header or between rows chooses nothing: the window's notebook stays marked.
        setSelection(m_selection);
        return;
    }
    const qint64 id = items.first()->data(0, SidebarRowDelegate::IdRole).toLongLong();
    // Coming back to the notebook already chosen, as when walking up from the folding header,
    // reports nothing.
    if (id == m_selection)
        return;
    // Stored before the signal goes out, so a receiver that asks selection() gets the new id.
    m_selection = id;
    emit selectionChosen(id);
}

// The press has already moved the selection when the click arrives, so clicking another row emits
// selectionChosen and then notebookOpened. Clicking the chosen row emits only notebookOpened.
// Headers that do not fold do nothing.
void SidebarView::itemClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (item->data(0, SidebarRowDelegate::CollapsibleRole).toBool())
        setShowsDeleted(!m_showsDeleted);
    else if (!item->data(0, SidebarRowDelegate::HeaderRole).toBool())
        emit notebookOpened(item->data(0, SidebarRowDelegate::IdRole).toLongLong());
}

// Pinned 5 and a folded deleted section holding 9 give two stops, row 5 and the deleted header;
// unfolding adds row 9. Headers that do not fold are passed over.
QList<QTreeWidgetItem*> SidebarView::keyStops() const
{
    QList<QTreeWidgetItem*> stops;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, SidebarRowDelegate::HeaderRole).toBool()) {
            if (item->data(0, SidebarRowDelegate::CollapsibleRole).toBool())
                stops.append(item);
        } else if (!item->parent() || item->parent()->isExpanded()) {
            stops.append(item);
        }
    }
    return stops;
}

void SidebarView::moveTo(QTreeWidgetItem* item)
{
    if (item->data(0, SidebarRowDelegate::HeaderRole).toBool()) {
        // On the header the window's notebook stays chosen.
        m_tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    } else {
        // This selects the row as well, so landing on another notebook emits selectionChosen
        // through selectionChangedByUser().
        m_tree->setCurrentItem(item);
    }
    m_tree->scrollToItem(item);
    m_tree->viewport()->update();
}

// Taking a key, even one that changes nothing, keeps the tree's own handling of it from running,
// which knows nothing of the stops or of m_showsDeleted.
bool SidebarView::listKey(const QKeyEvent& key)
{
    // Enter on the keypad, and the arrow keys on macOS, carry the keypad modifier; without this
    // mask they would be turned away as modified keys.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    QTreeWidgetItem* current = m_tree->currentItem();
    const bool onHeader = current && current->data(0, SidebarRowDelegate::HeaderRole).toBool();
    const bool onFoldingHeader = onHeader && current->data(0, SidebarRowDelegate::CollapsibleRole).toBool();
    QTreeWidgetItem* parent = current ? current->parent() : nullptr;
    const bool inFoldingSection = parent && parent->data(0, SidebarRowDelegate::CollapsibleRole).toBool();
    const QList<QTreeWidgetItem*> stops = keyStops();
    // Is -1 when there is no current item or it is not a stop.
    const qsizetype at = stops.indexOf(current);

    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The clamp below needs at least one stop, or its upper bound would be -1.
        if (stops.isEmpty())
            return true;
        const qsizetype step = key.key() == Qt::Key_Down ? 1 : -1;
        // From no stop, Down starts at the first and Up at the last. Otherwise the ends hold: with
        // 4 stops, Down from 3 gives 4, clamped back to 3.
        const qsizetype target
            = at < 0 ? (step > 0 ? 0 : stops.size() - 1) : std::clamp<qsizetype>(at + step, 0, stops.size() - 1);
        moveTo(stops[target]);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!stops.isEmpty())
            moveTo(key.key() == Qt::Key_Home ? stops.first() : stops.last());
        return true;
    // The first press unfolds the section, a second one goes to its first row.
    case Qt::Key_Right:
        if (onFoldingHeader && !m_showsDeleted)
            setShowsDeleted(true);
        else if (onFoldingHeader && current->childCount() > 0)
            moveTo(current->child(0));
        return true;
    // From a deleted row the first press goes up to the header and the next one folds, so the
    // current item is not hidden by the fold.
    case Qt::Key_Left:
        if (onFoldingHeader && m_showsDeleted) {
            setShowsDeleted(false);
        } else if (inFoldingSection) {
            moveTo(parent);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onFoldingHeader)
            setShowsDeleted(!m_showsDeleted);
        else if (current && !onHeader)
            emit notebookOpened(current->data(0, SidebarRowDelegate::IdRole).toLongLong());
        // With no current item Return is left to the tree; on a header that does not fold it is
        // taken without effect.
        return current != nullptr;
    default:
        return false;
    }
}

// Walks all items, those in a folded section included. 0 stands for no notebook and is turned away
// before any row is compared.
QTreeWidgetItem* SidebarView::rowFor(qint64 id) const
{
    if (id == 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (!(*it)->data(0, SidebarRowDelegate::HeaderRole).toBool()
            && (*it)->data(0, SidebarRowDelegate::IdRole).toLongLong() == id)
            return *it;
    }
    return nullptr;
}

QStringList SidebarView::sectionTitles() const
{
    QStringList titles;
    // A row met before any header adds one empty title; the list is no longer empty after that, so
    // later rows add none. Rows 7 and 8 before Recently Deleted give "" and "Recently Deleted".
    for (const Entry& entry : m_layout) {
        if (entry.isHeader)
            titles.append(entry.header);
        else if (titles.isEmpty())
            titles.append(QString());
    }
    return titles;
}

QList<qint64> SidebarView::shownIds() const
{
    QList<qint64> ids;
    for (const Entry& entry : m_layout) {
        if (!entry.isHeader)
            ids.append(entry.id);
    }
    return ids;
}

QString SidebarView::emptyStateText() const
{
    // Asks whether the label would show if the viewport did, so the answer also holds before the
    // window is on screen.
    return m_emptyState->isVisibleTo(m_tree->viewport()) ? m_emptyState->text() : QString();
}

// The record is looked up when the returned function runs, not when the menu is made. An empty
// action is skipped, since calling an empty std::function throws.
std::function<void()> SidebarView::onRecord(qint64 id, std::function<void(Notebook*)> action)
{
    return [this, id, action = std::move(action)] {
        if (Notebook* notebook = m_store.notebook(id); notebook && action)
            action(notebook);
    };
}

// The position is in the viewport's coordinates, which itemAt() expects, so the viewport also maps
// it to the screen.
void SidebarView::showContextMenu(const QPoint& position)
{
    QTreeWidgetItem* item = m_tree->itemAt(position);
    if (!item || item->data(0, SidebarRowDelegate::HeaderRole).toBool())
        return;
    if (QMenu* menu = contextMenu(item->data(0, SidebarRowDelegate::IdRole).toLongLong()))
        menu->popup(m_tree->viewport()->mapToGlobal(position));
}

QMenu* SidebarView::contextMenu(qint64 id)
{
    const Notebook* notebook = m_store.notebook(id);
    if (!notebook)
        return nullptr;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing. One that is never
    // shown stays until the sidebar goes, as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A deleted notebook can only be put back or removed for good; pinning, folders and copies are
    // offered for live ones alone.
    if (notebook->isDeleted()) {
        connect(menu->addAction(tr("Put Back")), &QAction::triggered, this, onRecord(id, m_actions.restore));
        connect(menu->addAction(tr("Delete Now…")), &QAction::triggered, this, onRecord(id, m_actions.deleteForever));
        return menu;
    }

    connect(menu->addAction(notebook->isPinned() ? tr("Unpin") : tr("Pin")), &QAction::triggered, this,
        onRecord(id, [](Notebook* record) { record->setPinned(!record->isPinned()); }));
    addFolderMenu(menu, id);
    menu->addSeparator();
    connect(menu->addAction(tr("Duplicate")), &QAction::triggered, this, onRecord(id, m_actions.duplicate));
    connect(menu->addAction(tr("Save as Template")), &QAction::triggered, this, onRecord(id, m_actions.saveAsTemplate));
    menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, onRecord(id, m_actions.deleteNotebook));
    return menu;
}

// Needs an id whose record exists, which contextMenu() has checked just before; the record is used
// here without a test.
void SidebarView::addFolderMenu(QMenu* menu, qint64 id)
{
    const Notebook* notebook = m_store.notebook(id);
    QMenu* folders = menu->addMenu(tr("Move to Folder"));
    // The folders come from all notebooks, not from the rows shown, so a search does not shorten
    // the menu.
    for (const QString& folder : folderList(m_store.notebooks())) {
        if (folder == notebook->folder())
            continue;
        // The label is escaped for the menu, while the action keeps the folder's name as written
        // and files the notebook under exactly that.
        connect(folders->addAction(menuText(folder)), &QAction::triggered, this,
            onRecord(id, [folder](Notebook* record) { record->setFolder(folder); }));
    }
    // An empty folder name is what sections() reads as loose, so setting it moves an unpinned
    // notebook back among the loose ones.
    if (!notebook->folder().isEmpty()) {
        connect(folders->addAction(tr("No Folder")), &QAction::triggered, this,
            onRecord(id, [](Notebook* record) { record->setFolder(QString()); }));
    }
    folders->addSeparator();
    connect(folders->addAction(tr("New Folder…")), &QAction::triggered, this, onRecord(id, m_actions.moveToNewFolder));
}
