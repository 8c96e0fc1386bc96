#include "shell/SettingsWindow.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/ShellSymbols.h"

SettingsWindow::SettingsWindow(AppSettings&, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    setWindowIcon(ShellSymbols::applicationIcon());
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("General"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(420, 300);
}
