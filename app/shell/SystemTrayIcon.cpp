/*
 * Wraps a QSystemTrayIcon behind the TrayIcon interface, passing calls straight to it and turning
 * its activation signal into clicked(). The symbol is coloured once, from the palette at
 * construction.
 */
#include "shell/SystemTrayIcon.h"

#include <QApplication>
#include <QPalette>

#include "shell/ShellSymbols.h"

SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : TrayIcon(parent)
{
    // Panels are light or dark: the symbol takes the desktop's window-text colour, as the panel's own icons do.
    m_icon.setIcon(ShellSymbols::icon(QStringLiteral("equal.square"), QApplication::palette()));
    m_icon.setToolTip(tr("Numbrook calculator"));
    // Double clicks, middle clicks and context-menu requests arrive here too and are dropped.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
}

bool SystemTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayIcon::isShown() const
{
    // Qt's visible flag records only what was asked for, so it can be true on a desktop without a
    // tray.
    return m_icon.isVisible() && isAvailable();
}

void SystemTrayIcon::setShown(bool shown)
{
    m_icon.setVisible(shown);
}

QRect SystemTrayIcon::geometry() const
{
    return m_icon.geometry();
}

void SystemTrayIcon::setMenu(QMenu* menu)
{
    m_icon.setContextMenu(menu);
}
