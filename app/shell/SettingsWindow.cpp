/*
 * Wraps the general settings page in a tab of a top-level window and gives it its own keyboard
 * actions. New notebook and quit run the callbacks handed to the constructor, while the close keys
 * act on the window itself.
 */
#include "shell/SettingsWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "screen/DesktopKeys.h"
#include "screen/KeyTable.h"
#include "shell/SettingsView.h"
#include "shell/ShellSymbols.h"

// Qt::Window keeps this a separate window even with a parent. m_tabs must be initialised before
// m_general, which is built as its child.
SettingsWindow::SettingsWindow(AppSettings& settings, Keys keys, TrayController* tray, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_tabs(new QTabWidget(this))
    , m_general(new GeneralSettingsView(settings, tray, m_tabs))
{
    setWindowTitle(tr("Settings"));
    DesktopKeys::install();
    setWindowIcon(ShellSymbols::applicationIcon());
    m_tabs->addTab(m_general, tr("General"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Ties the window to its layout's size hint, so the user cannot resize it around the
    // fixed-size page.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto bind = [this](KeyTable::Command command, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcuts(KeyTable::sequences(command));
        connect(action, &QAction::triggered, this, [run = std::move(run)] {
            // A caller may leave either callback empty, and calling an empty std::function throws.
            // The shortcut then does nothing.
            if (run)
                run();
        });
        // Being the action's parent is not enough: its shortcuts work only once it is added to a
        // widget.
        addAction(action);
    };
    bind(KeyTable::Command::NewNotebook, std::move(keys.newNotebook));
    bind(KeyTable::Command::CloseWindow, [this] { close(); });
    bind(KeyTable::Command::Quit, std::move(keys.quit));
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Like a dialog: Escape that no control took (an open list takes its own) closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
