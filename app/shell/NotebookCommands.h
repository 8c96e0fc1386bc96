#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "screen/KeyTable.h"
#include "shell/NotebookActions.h"

class AppSettings;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class Tour;

// The menus of one notebook window (File, Edit, View, Notebook, Help) with the keys of the key table. Items call
// the window's current NotebookActions record; "Bigger Text", "Smaller Text" and "Show Tour" act on the shared
// settings and tour. Whenever the window hands over a new record, each item is enabled or disabled at once from
// it, since a disabled item's keys do nothing and an enabled one's act even with the menu closed.
class NotebookCommands : public QObject {
    Q_OBJECT

public:
    // What the window's own items do besides the notebook commands.
    struct WindowItems {
        std::function<void()> find;
        std::function<void()> openSettings;
        std::function<void()> closeWindow;
        std::function<void()> quit;
    };

    NotebookCommands(QWidget* window, QMenuBar* menuBar, AppSettings& settings, Tour& tour, WindowItems items);

    // The window's record, or none while there is no window to act on.
    const std::optional<NotebookActions>& actions() const { return m_actions; }
    void setActions(std::optional<NotebookActions> actions);

    // The item a key-table command runs, or null for a command no menu item has (the quick calculator's key).
    QAction* action(KeyTable::Command command) const;
    // The item titled `title`, or null.
    QAction* action(const QString& title) const;
    QList<QMenu*> menus() const { return m_menus; }

    // One step larger or smaller, within the settings' range; nothing at the ends.
    static void biggerText(AppSettings& settings);
    static void smallerText(AppSettings& settings);

private:
    enum class Menu { File, Edit, View, Notebook, Help };
    struct MenuRow;

    struct Item {
        QAction* action;
        EnableRule rule;
        std::optional<KeyTable::Command> command;
    };

    // Every item of the menus, in their order, with its keys, its rule and what it does.
    QList<MenuRow> menuRows();
    QMenu* addMenu(const QString& title);
    QAction* addItem(QMenu* menu, const QString& title, std::optional<KeyTable::Command> command, EnableRule rule,
        std::function<void()> run);
    // An item that calls one closure of the record, when there is one.
    template <typename Member, typename... Args> std::function<void()> call(Member member, Args... args);
    void addEditItems(QMenu* menu);
    void updateEnabled();
    void focusChanged(QWidget* old, QWidget* now);
    void updateEditItems();

    QPointer<QWidget> m_window;
    QMenuBar* m_menuBar;
    AppSettings& m_settings;
    Tour& m_tour;
    WindowItems m_items;
    std::optional<NotebookActions> m_actions;
    QList<QMenu*> m_menus;
    QMenu* m_notebookMenu = nullptr;
    QList<Item> m_entries;
    // The standard editing items act on the text field that has the keyboard focus, or had it before the menu bar
    // took the keys.
    QList<std::pair<QAction*, const char*>> m_editItems;
    QPointer<QWidget> m_editTarget;
};
