/*
 * Builds a window's menus from one table of rows and keeps their items in step with what the
 * window can do. The constructor walks the rows, makes a menu when its first row turns up and
 * records each titled row as an entry with its rule. Two separate routes then decide what is
 * enabled: setActions stores a new record and applies the rules to the entries again, while the
 * standard editing items follow the focused text field through focusChanged and updateEditItems.
 * An entry made with call() looks up the stored record when it fires, so a new record needs no
 * rewiring.
 */
#include "shell/NotebookCommands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

#include <iterator>

#include "screen/Tour.h"
#include "store/AppSettings.h"

namespace {

using Command = KeyTable::Command;

// Whether the text field `widget` can do the editing item's job now.
bool canEdit(QWidget* widget, const char* job)
{
    // Wrapped so that == below compares the characters; on two plain char pointers it would
    // compare addresses.
    const QByteArray name(job);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        const bool editable = !line->isReadOnly();
        if (name == "undo")
            return editable && line->isUndoAvailable();
        if (name == "redo")
            return editable && line->isRedoAvailable();
        // A field that hides its text, such as a password field, offers neither cut nor copy, even
        // with a selection.
        if (name == "cut")
            return editable && line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        if (name == "copy")
            return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        if (name == "paste")
            return editable;
        // What is left is selectAll, which also suits a read-only field but needs some text to
        // select.
        return !line->text().isEmpty();
    }
    if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        const bool editable = !text->isReadOnly();
        if (name == "undo")
            return editable && text->document()->isUndoAvailable();
        if (name == "redo")
            return editable && text->document()->isRedoAvailable();
        if (name == "cut")
            return editable && text->textCursor().hasSelection();
        if (name == "copy")
            return text->textCursor().hasSelection();
        // Unlike the line edit's branch, this also depends on the clipboard: canPaste is false
        // when it holds nothing the editor can take.
        if (name == "paste")
            return editable && text->canPaste();
        return !text->document()->isEmpty();
    }
    // Also reached for a null widget, since qobject_cast of null gives null.
    return false;
}

bool isTextField(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
}

} // namespace

// Wraps a pointer to one of the record's closures in a function a menu row can hold, with the
// arguments copied in. call(&NotebookActions::stepNumber, -1) ends up as stepNumber(-1) on the
// current record. Without a record, or with that closure left empty, firing the item does nothing.
template <typename Member, typename... Args> std::function<void()> NotebookCommands::call(Member member, Args... args)
{
    return [this, member, args...] {
        // The record as it is when the item fires, never one captured when the menu was built.
        if (m_actions && (*m_actions).*member)
            ((*m_actions).*member)(args...);
    };
}

// One line of the menus: an item, or a separator where the title is null.
struct NotebookCommands::MenuRow {
    // Doubles as the index into the constructor's title and menu arrays.
    Menu menu;
    const char* title = nullptr;
    // Without a command the item gets no shortcut, and action(Command) can't find it.
    std::optional<KeyTable::Command> command = std::nullopt;
    EnableRule rule = EnableRule::Always;
    // Has to be filled in on a row with a title, because addItem's handler calls it unchecked.
    std::function<void()> run = {};
    // Qt's own default, under which macOS may move an item to the application menu judging by its
    // title; Settings and Quit name their role instead.
    QAction::MenuRole role = QAction::TextHeuristicRole;
};

// The order of the rows is the order on screen, and a menu's first row fixes its place in the bar.
// m_items must be set before this runs, since its callbacks are copied into the rows.
QList<NotebookCommands::MenuRow> NotebookCommands::menuRows()
{
    // Calling an empty std::function throws, so a callback the window left out becomes an item
    // that does nothing.
    auto runs = [](const std::function<void()>& item) {
        return [item] {
            if (item)
                item();
        };
    };
    constexpr auto always = EnableRule::Always;
    constexpr auto window = EnableRule::Window;
    constexpr auto notebook = EnableRule::Notebook;
    constexpr std::nullopt_t noKey = std::nullopt;
    const auto exportAs
        = [this](ExportFormat::Kind kind) { return call(&NotebookActions::exportAs, ExportFormat(kind)); };

    return {
        {Menu::File, QT_TR_NOOP("New Notebook"), Command::NewNotebook, always, call(&NotebookActions::newNotebook)},
        {Menu::File, QT_TR_NOOP("Command Palette…"), Command::CommandPalette, window,
            call(&NotebookActions::showPalette)},
        {Menu::File},
        {Menu::File, QT_TR_NOOP("Import…"), Command::Import, window, call(&NotebookActions::importFile)},
        {Menu::File},
        {Menu::File, QT_TR_NOOP("Export as PDF…"), noKey, notebook, exportAs(ExportFormat::Pdf)},
        {Menu::File, QT_TR_NOOP("Export as CSV…"), noKey, notebook, exportAs(ExportFormat::Csv)},
        {Menu::File, QT_TR_NOOP("Export as Markdown…"), Command::ExportMarkdown, notebook,
            exportAs(ExportFormat::Markdown)},
        {Menu::File, QT_TR_NOOP("Export as Plain Text…"), noKey, notebook, exportAs(ExportFormat::PlainText)},
        {Menu::File, QT_TR_NOOP("Copy Notebook as Markdown"), Command::CopyAsMarkdown, notebook,
            call(&NotebookActions::copyAsMarkdown)},
        {Menu::File},
        {Menu::File, QT_TR_NOOP("Print…"), Command::Print, notebook, call(&NotebookActions::printNotebook)},
        {Menu::File},
        {Menu::File, QT_TR_NOOP("Settings…"), Command::Settings, always, runs(m_items.openSettings),
            QAction::PreferencesRole},
        {Menu::File},
        {Menu::File, QT_TR_NOOP("Close Window"), Command::CloseWindow, always, runs(m_items.closeWindow)},
        {Menu::File, QT_TR_NOOP("Quit"), Command::Quit, always, runs(m_items.quit), QAction::QuitRole},

        // After the standard editing items.
        {Menu::Edit},
        {Menu::Edit, QT_TR_NOOP("Find…"), Command::Find, notebook, runs(m_items.find)},
        {Menu::Edit},
        {Menu::Edit, QT_TR_NOOP("Increase Number"), Command::IncreaseNumber, notebook,
            call(&NotebookActions::stepNumber, 1)},
        {Menu::Edit, QT_TR_NOOP("Decrease Number"), Command::DecreaseNumber, notebook,
            call(&NotebookActions::stepNumber, -1)},
        {Menu::Edit, QT_TR_NOOP("Copy Line Result"), Command::CopyLineResult, notebook,
            call(&NotebookActions::copyLineResult)},

        {Menu::View, QT_TR_NOOP("Show or Hide Chart"), Command::ToggleChart, notebook,
            call(&NotebookActions::toggleChart)},
        {Menu::View, QT_TR_NOOP("Bigger Text"), Command::BiggerText, always, [this] { biggerText(m_settings); }},
        {Menu::View, QT_TR_NOOP("Smaller Text"), Command::SmallerText, always, [this] { smallerText(m_settings); }},

        {Menu::Notebook, QT_TR_NOOP("Rename"), Command::Rename, notebook, call(&NotebookActions::rename)},
        {Menu::Notebook, QT_TR_NOOP("Duplicate"), Command::Duplicate, notebook, call(&NotebookActions::duplicate)},
        {Menu::Notebook, QT_TR_NOOP("Save as Template"), noKey, notebook, call(&NotebookActions::saveAsTemplate)},
        {Menu::Notebook, QT_TR_NOOP("Edit Lines"), Command::EditLines, notebook, call(&NotebookActions::focusEditor)},
        {Menu::Notebook},
        {Menu::Notebook, QT_TR_NOOP("Next Notebook"), Command::NextNotebook, notebook,
            call(&NotebookActions::selectNext)},
        {Menu::Notebook, QT_TR_NOOP("Previous Notebook"), Command::PreviousNotebook, notebook,
            call(&NotebookActions::selectPrevious)},
        {Menu::Notebook},
        {Menu::Notebook, QT_TR_NOOP("Refresh Currency Rates"), noKey, notebook, call(&NotebookActions::refreshRates)},
        {Menu::Notebook},
        {Menu::Notebook, QT_TR_NOOP("Delete Notebook"), Command::DeleteNotebook, notebook,
            call(&NotebookActions::deleteNotebook)},

        {Menu::Help, QT_TR_NOOP("Examples"), Command::Examples, notebook, call(&NotebookActions::showExamples)},
        {Menu::Help, QT_TR_NOOP("Show Tour"), noKey, notebook, [this] { m_tour.restart(); }},
    };
}

NotebookCommands::NotebookCommands(
    QWidget* window, QMenuBar* menuBar, AppSettings& settings, Tour& tour, WindowItems items)
    : QObject(window)
    , m_window(window)
    , m_menuBar(menuBar)
    , m_settings(settings)
    , m_tour(tour)
    , m_items(std::move(items))
{
    // Indexed by the Menu enum, so both must keep the same order: Menu::View is 2 and picks
    // "&View". A new menu needs an entry in each.
    static constexpr const char* menuTitles[] {
        QT_TR_NOOP("&File"), QT_TR_NOOP("&Edit"), QT_TR_NOOP("&View"), QT_TR_NOOP("&Notebook"), QT_TR_NOOP("&Help")};
    QMenu* menus[std::size(menuTitles)] {};
    for (MenuRow& row : menuRows()) {
        // A reference into the array, so the menu made below is found again by the later rows of
        // the same menu.
        QMenu*& menu = menus[int(row.menu)];
        if (!menu) {
            menu = addMenu(tr(menuTitles[int(row.menu)]));
            // Has to happen while the menu is still empty: the table's first Edit row is the
            // separator that follows these items.
            if (row.menu == Menu::Edit)
                addEditItems(menu);
        }
        if (!row.title) {
            menu->addSeparator();
            continue;
        }
        addItem(menu, tr(row.title), row.command, row.rule, std::move(row.run))->setMenuRole(row.role);
    }
    // Set before updateEnabled() below, which dereferences it. It is non-null because the table
    // has rows for this menu.
    m_notebookMenu = menus[int(Menu::Notebook)];

    // The signal covers the whole application, so the slot itself sorts out which widgets belong
    // to this window.
    connect(qApp, &QApplication::focusChanged, this, &NotebookCommands::focusChanged);
    // Selection, undo history and clipboard can change without the focus moving, so the items are
    // checked again just before the menu opens.
    connect(menus[int(Menu::Edit)], &QMenu::aboutToShow, this, &NotebookCommands::updateEditItems);
    // Picks up a field that got the focus before the connection above existed.
    if (m_window)
        m_editTarget = m_window->focusWidget();
    updateEnabled();
    updateEditItems();
}

QMenu* NotebookCommands::addMenu(const QString& title)
{
    QMenu* menu = m_menuBar->addMenu(title);
    m_menus.append(menu);
    return menu;
}

// Adds one item and remembers it with its rule, so updateEnabled can judge it again for each new
// record. The menu owns the action; m_entries just points to it.
QAction* NotebookCommands::addItem(QMenu* menu, const QString& title, std::optional<KeyTable::Command> command,
    EnableRule rule, std::function<void()> run)
{
    QAction* action = menu->addAction(title);
    if (command)
        action->setShortcuts(KeyTable::sequences(*command));
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_entries.append({action, rule, command});
    return action;
}

// These items go into m_editItems, not m_entries, so the record's rules leave them alone and the
// target field alone decides whether they are enabled.
void NotebookCommands::addEditItems(QMenu* menu)
{
    struct Standard {
        // Null marks a separator, whose command is a filler that is not read.
        const char* title;
        Command command;
        // Both the name of the slot to invoke and the word canEdit decides by. It must match a
        // slot that QLineEdit and QTextEdit share, because the lookup happens at run time and the
        // compiler won't catch a misspelling.
        const char* job;
    };
    static constexpr Standard standard[] {
        {QT_TR_NOOP("Undo"), Command::Undo, "undo"},
        {QT_TR_NOOP("Redo"), Command::Redo, "redo"},
        {nullptr, Command::Undo, nullptr},
        {QT_TR_NOOP("Cut"), Command::Cut, "cut"},
        {QT_TR_NOOP("Copy"), Command::Copy, "copy"},
        {QT_TR_NOOP("Paste"), Command::Paste, "paste"},
        {QT_TR_NOOP("Select All"), Command::SelectAll, "selectAll"},
    };
    for (const Standard& item : standard) {
        if (!item.title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(tr(item.title));
        action->setShortcuts(KeyTable::sequences(item.command));
        // A text field takes these keys itself; the item serves the mouse and fields without their own keys.
        connect(action, &QAction::triggered, this, [this, job = item.job] {
            // Checked again on firing, as the target may have been destroyed or replaced since the
            // item was enabled; a null target fails the test.
            if (isTextField(m_editTarget))
                QMetaObject::invokeMethod(m_editTarget, job);
        });
        // Stores the bare pointer, which stays valid because it points to a string literal.
        m_editItems.append({action, item.job});
    }
}

// The record is stored first because updateEnabled reads it from m_actions. Passing none leaves
// items made with call() without effect even if they fire.
void NotebookCommands::setActions(std::optional<NotebookActions> actions)
{
    m_actions = std::move(actions);
    updateEnabled();
}

void NotebookCommands::updateEnabled()
{
    const NotebookActions* record = m_actions ? &*m_actions : nullptr;
    for (const Item& entry : std::as_const(m_entries))
        entry.action->setEnabled(isEnabled(entry.rule, record));
    // Greys the menu's title in the bar as well; this fits because all its items carry the
    // Notebook rule.
    m_notebookMenu->menuAction()->setEnabled(isEnabled(EnableRule::Notebook, record));
}

// The new widget is null when the focus leaves the application, and belongs to another window when
// a dialog takes it. In both cases the old target stays. A widget of this window that is no text
// field does become the target, which disables the editing items.
void NotebookCommands::focusChanged(QWidget*, QWidget* now)
{
    // The menu bar takes the keys while it is worked from the keyboard (Alt+E): the items keep acting on the
    // field the person was in, so what Alt+E offers is what a click on the menu offers.
    if (now && m_window && now->window() == m_window && !qobject_cast<QMenuBar*>(now))
        m_editTarget = now;
    updateEditItems();
}

void NotebookCommands::updateEditItems()
{
    // The pointer clears itself when the field is destroyed; the window test also drops a field
    // that has since moved to another window.
    QWidget* target = m_editTarget && m_editTarget->window() == m_window ? m_editTarget.data() : nullptr;
    for (const auto& [action, job] : std::as_const(m_editItems))
        action->setEnabled(canEdit(target, job));
}

// Entries are matched by their command, so one without a command is passed over. Editing items
// keep no command and are recognised by their shortcuts instead.
QAction* NotebookCommands::action(KeyTable::Command command) const
{
    for (const Item& entry : m_entries) {
        if (entry.command == command)
            return entry.action;
    }
    for (const auto& [action, job] : m_editItems) {
        // Without the emptiness test, a command with no keys would match an editing item that has
        // none either.
        if (action->shortcuts() == KeyTable::sequences(command) && !action->shortcuts().isEmpty())
            return action;
    }
    return nullptr;
}

// Compares the whole translated text, so "Find" does not find "Find…". Where titles repeat, the
// first match wins, table entries before editing items.
QAction* NotebookCommands::action(const QString& title) const
{
    for (const Item& entry : m_entries) {
        if (entry.action->text() == title)
            return entry.action;
    }
    for (const auto& [action, job] : m_editItems) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// At maxFontSize the next size is one too large, so nothing is written. The lower bound matters
// just for a size already under the range, which is changed only if one step brings it inside.
void NotebookCommands::biggerText(AppSettings& settings)
{
    const int size = settings.fontSize() + 1;
    if (size >= AppSettings::minFontSize && size <= AppSettings::maxFontSize)
        settings.setFontSize(size);
}

void NotebookCommands::smallerText(AppSettings& settings)
{
    const int size = settings.fontSize() - 1;
    if (size >= AppSettings::minFontSize && size <= AppSettings::maxFontSize)
        settings.setFontSize(size);
}
