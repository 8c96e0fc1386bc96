#include "shell/NotebookCommands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

#include "screen/Tour.h"
#include "store/AppSettings.h"

namespace {

using Command = KeyTable::Command;

// Whether the text field `widget` can do the editing item's job now.
bool canEdit(QWidget* widget, const char* job)
{
    const QByteArray name(job);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        const bool editable = !line->isReadOnly();
        if (name == "undo")
            return editable && line->isUndoAvailable();
        if (name == "redo")
            return editable && line->isRedoAvailable();
        if (name == "cut")
            return editable && line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        if (name == "copy")
            return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        if (name == "paste")
            return editable;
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
        if (name == "paste")
            return editable && text->canPaste();
        return !text->document()->isEmpty();
    }
    return false;
}

bool isTextField(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
}

} // namespace

template <typename Member, typename... Args> std::function<void()> NotebookCommands::call(Member member, Args... args)
{
    return [this, member, args...] {
        // The record as it is when the item fires, never one captured when the menu was built.
        if (m_actions && (*m_actions).*member)
            ((*m_actions).*member)(args...);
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
    auto runs = [](const std::function<void()>& item) {
        return [item] {
            if (item)
                item();
        };
    };

    QMenu* file = addMenu(QStringLiteral("&File"));
    addItem(file, QStringLiteral("New Notebook"), Command::NewNotebook, EnableRule::Always,
        call(&NotebookActions::newNotebook));
    addItem(file, QStringLiteral("Command Palette…"), Command::CommandPalette, EnableRule::Window,
        call(&NotebookActions::showPalette));
    file->addSeparator();
    addItem(file, QStringLiteral("Import…"), Command::Import, EnableRule::Window, call(&NotebookActions::importFile));
    file->addSeparator();
    addItem(file, QStringLiteral("Export as PDF…"), std::nullopt, EnableRule::Notebook,
        call(&NotebookActions::exportAs, ExportFormat(ExportFormat::Pdf)));
    addItem(file, QStringLiteral("Export as CSV…"), std::nullopt, EnableRule::Notebook,
        call(&NotebookActions::exportAs, ExportFormat(ExportFormat::Csv)));
    addItem(file, QStringLiteral("Export as Markdown…"), Command::ExportMarkdown, EnableRule::Notebook,
        call(&NotebookActions::exportAs, ExportFormat(ExportFormat::Markdown)));
    addItem(file, QStringLiteral("Export as Plain Text…"), std::nullopt, EnableRule::Notebook,
        call(&NotebookActions::exportAs, ExportFormat(ExportFormat::PlainText)));
    addItem(file, QStringLiteral("Copy Notebook as Markdown"), Command::CopyAsMarkdown, EnableRule::Notebook,
        call(&NotebookActions::copyAsMarkdown));
    file->addSeparator();
    addItem(
        file, QStringLiteral("Print…"), Command::Print, EnableRule::Notebook, call(&NotebookActions::printNotebook));
    file->addSeparator();
    QAction* settingsItem
        = addItem(file, QStringLiteral("Settings…"), Command::Settings, EnableRule::Always, runs(m_items.openSettings));
    settingsItem->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    addItem(file, QStringLiteral("Close Window"), Command::CloseWindow, EnableRule::Always, runs(m_items.closeWindow));
    addItem(file, QStringLiteral("Quit"), Command::Quit, EnableRule::Always, runs(m_items.quit))
        ->setMenuRole(QAction::QuitRole);

    QMenu* edit = addMenu(QStringLiteral("&Edit"));
    addEditItems(edit);
    edit->addSeparator();
    addItem(edit, QStringLiteral("Find…"), Command::Find, EnableRule::Notebook, runs(m_items.find));
    edit->addSeparator();
    addItem(edit, QStringLiteral("Increase Number"), Command::IncreaseNumber, EnableRule::Notebook,
        call(&NotebookActions::stepNumber, 1));
    addItem(edit, QStringLiteral("Decrease Number"), Command::DecreaseNumber, EnableRule::Notebook,
        call(&NotebookActions::stepNumber, -1));
    addItem(edit, QStringLiteral("Copy Line Result"), Command::CopyLineResult, EnableRule::Notebook,
        call(&NotebookActions::copyLineResult));

    QMenu* view = addMenu(QStringLiteral("&View"));
    addItem(view, QStringLiteral("Show or Hide Chart"), Command::ToggleChart, EnableRule::Notebook,
        call(&NotebookActions::toggleChart));
    addItem(view, QStringLiteral("Bigger Text"), Command::BiggerText, EnableRule::Always,
        [this] { biggerText(m_settings); });
    addItem(view, QStringLiteral("Smaller Text"), Command::SmallerText, EnableRule::Always,
        [this] { smallerText(m_settings); });

    m_notebookMenu = addMenu(QStringLiteral("&Notebook"));
    addItem(m_notebookMenu, QStringLiteral("Rename"), Command::Rename, EnableRule::Notebook,
        call(&NotebookActions::rename));
    addItem(m_notebookMenu, QStringLiteral("Duplicate"), Command::Duplicate, EnableRule::Notebook,
        call(&NotebookActions::duplicate));
    addItem(m_notebookMenu, QStringLiteral("Save as Template"), std::nullopt, EnableRule::Notebook,
        call(&NotebookActions::saveAsTemplate));
    addItem(m_notebookMenu, QStringLiteral("Edit Lines"), Command::EditLines, EnableRule::Notebook,
        call(&NotebookActions::focusEditor));
    m_notebookMenu->addSeparator();
    addItem(m_notebookMenu, QStringLiteral("Next Notebook"), Command::NextNotebook, EnableRule::Notebook,
        call(&NotebookActions::selectNext));
    addItem(m_notebookMenu, QStringLiteral("Previous Notebook"), Command::PreviousNotebook, EnableRule::Notebook,
        call(&NotebookActions::selectPrevious));
    m_notebookMenu->addSeparator();
    addItem(m_notebookMenu, QStringLiteral("Refresh Currency Rates"), std::nullopt, EnableRule::Notebook,
        call(&NotebookActions::refreshRates));
    m_notebookMenu->addSeparator();
    addItem(m_notebookMenu, QStringLiteral("Delete Notebook"), Command::DeleteNotebook, EnableRule::Notebook,
        call(&NotebookActions::deleteNotebook));

    QMenu* help = addMenu(QStringLiteral("&Help"));
    addItem(help, QStringLiteral("Examples"), Command::Examples, EnableRule::Notebook,
        call(&NotebookActions::showExamples));
    addItem(help, QStringLiteral("Show Tour"), std::nullopt, EnableRule::Notebook, [this] { m_tour.restart(); });

    connect(qApp, &QApplication::focusChanged, this, &NotebookCommands::focusChanged);
    connect(edit, &QMenu::aboutToShow, this, &NotebookCommands::updateEditItems);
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

void NotebookCommands::addEditItems(QMenu* menu)
{
    struct Standard {
        const char* title;
        Command command;
        const char* job;
    };
    static constexpr Standard standard[] {
        {"Undo", Command::Undo, "undo"},
        {"Redo", Command::Redo, "redo"},
        {nullptr, Command::Undo, nullptr},
        {"Cut", Command::Cut, "cut"},
        {"Copy", Command::Copy, "copy"},
        {"Paste", Command::Paste, "paste"},
        {"Select All", Command::SelectAll, "selectAll"},
    };
    for (const Standard& item : standard) {
        if (!item.title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.title));
        action->setShortcuts(KeyTable::sequences(item.command));
        // A text field takes these keys itself; the item serves the mouse and fields without their own keys.
        connect(action, &QAction::triggered, this, [this, job = item.job] {
            if (isTextField(m_editTarget))
                QMetaObject::invokeMethod(m_editTarget, job);
        });
        m_editItems.append({action, item.job});
    }
}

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
    m_notebookMenu->menuAction()->setEnabled(isEnabled(EnableRule::Notebook, record));
}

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
    QWidget* target = m_editTarget && m_editTarget->window() == m_window ? m_editTarget.data() : nullptr;
    for (const auto& [action, job] : std::as_const(m_editItems))
        action->setEnabled(canEdit(target, job));
}

QAction* NotebookCommands::action(KeyTable::Command command) const
{
    for (const Item& entry : m_entries) {
        if (entry.command == command)
            return entry.action;
    }
    for (const auto& [action, job] : m_editItems) {
        if (action->shortcuts() == KeyTable::sequences(command) && !action->shortcuts().isEmpty())
            return action;
    }
    return nullptr;
}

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
