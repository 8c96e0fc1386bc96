#include "shell/MenuBarController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "shell/NotebookApp.h"
#include "shell/SystemTrayIcon.h"
#include "shell/XcbHotKey.h"
#include "store/AppSettings.h"
#include "store/EvaluationDefaults.h"
#include "store/NotebookSession.h"
#include "store/RateSource.h"

MenuBarController::MenuBarController(Dependencies dependencies, QObject* parent)
    : TrayController(parent)
    , m_settings(dependencies.settings)
    , m_rates(dependencies.rates)
    , m_openMainWindow(std::move(dependencies.openMainWindow))
    , m_openSettings(std::move(dependencies.openSettings))
    , m_quit(std::move(dependencies.quit))
    , m_makeSession(std::move(dependencies.makeSession))
    , m_icon(std::move(dependencies.icon))
    , m_hotKey(std::move(dependencies.hotKey))
    , m_view(std::make_unique<QuickCalcView>(m_settings, m_rates, std::move(dependencies.keep)))
    , m_menu(std::make_unique<QMenu>())
{
    if (!m_makeSession)
        m_makeSession
            = [] { return std::make_unique<NotebookSession>(&EvaluationDefaults::makeEngineLoadingMathWhenNeeded); };

    m_keepAction = m_menu->addAction(tr("Keep as Notebook"), this, &MenuBarController::keepFromMenu);
    m_menu->addAction(tr("Open Main Window"), this, [this] {
        if (m_openMainWindow)
            m_openMainWindow();
    });
    m_menu->addAction(tr("Settings…"), this, [this] {
        if (m_openSettings)
            m_openSettings();
    });
    m_menu->addSeparator();
    m_menu->addAction(tr("Quit"), this, [this] {
        if (m_quit)
            m_quit();
    });
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { m_keepAction->setEnabled(!m_view->text().isEmpty()); });

    if (m_icon) {
        m_icon->setMenu(m_menu.get());
        connect(m_icon.get(), &TrayIcon::clicked, this, &MenuBarController::toggleQuickCalculator);
    }
    if (m_hotKey)
        connect(m_hotKey.get(), &HotKeyGrab::pressed, this, &MenuBarController::toggleQuickCalculator);
    connect(m_view.get(), &QuickCalcView::kept, m_view.get(), &QWidget::hide);
    connect(m_view.get(), &QuickCalcView::focusLost, this, [this] { m_closedByFocus.start(); });
    connect(m_view.get(), &QuickCalcView::hidden, this, &MenuBarController::prepareSession);
    connect(&m_settings, &AppSettings::showsMenuBarChanged, this, &MenuBarController::sync);
    connect(&m_settings, &AppSettings::usesHotKeyChanged, this, &MenuBarController::sync);
    sync();
}

MenuBarController::~MenuBarController()
{
    // The key goes back to the desktop before anything else of ours does.
    setHotKey(false);
    if (m_icon)
        m_icon->setShown(false);
}

std::unique_ptr<TrayController> MenuBarController::forApplication(NotebookApp& app)
{
    const NotebookView::Services& services = app.services();
    return std::make_unique<MenuBarController>(Dependencies {services.settings, services.rates,
        [&app](const QString& text) { return app.keepAsNotebook(text); }, [&app] { app.showMainWindow(); },
        [&app] { app.openSettings(); }, [&app] { app.quit(); }, std::make_unique<SystemTrayIcon>(),
        std::make_unique<XcbHotKey>()});
}

void MenuBarController::sync()
{
    if (m_settings.showsMenuBar()) {
        if (m_icon)
            m_icon->setShown(true);
        setHotKey(m_settings.usesHotKey());
        return;
    }
    m_view->hide();
    if (m_icon)
        m_icon->setShown(false);
    setHotKey(false);
}

void MenuBarController::setHotKey(bool on)
{
    if (!m_hotKey)
        return;
    if (!on) {
        m_hotKey->release();
        setHotKeyStatus(HotKeyStatus::Off);
        return;
    }
    // A key held elsewhere is asked for again at every change of the settings, in case it has been let go.
    if (m_hotKeyStatus != HotKeyStatus::Grabbed)
        setHotKeyStatus(m_hotKey->grab());
}

void MenuBarController::setHotKeyStatus(HotKeyStatus status)
{
    if (status == m_hotKeyStatus)
        return;
    m_hotKeyStatus = status;
    emit hotKeyStatusChanged();
}

bool MenuBarController::canBringBack() const
{
    return (m_icon && m_icon->isShown()) || m_hotKeyStatus == HotKeyStatus::Grabbed || m_view->isVisible();
}

void MenuBarController::toggleQuickCalculator()
{
    if (m_view->isVisible()) {
        m_view->hide();
        return;
    }
    if (m_closedByFocus.isValid() && !m_closedByFocus.hasExpired(reopenGuardMs)) {
        m_closedByFocus.invalidate();
        return;
    }
    openQuickCalculator();
}

void MenuBarController::openQuickCalculator()
{
    m_closedByFocus.invalidate();
    prepareSession();
    m_view->open(std::move(m_nextSession));
    m_view->move(placeForView());
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
    // Once the window is in place, so the focus lands in it.
    QTimer::singleShot(0, m_view.get(), &QuickCalcView::focusEditor);
}

void MenuBarController::prepareSession()
{
    if (m_nextSession)
        return;
    m_nextSession = m_makeSession();
    // The kept text, so that its engine has loaded math.js ahead exactly when those lines need it.
    m_nextSession->reload(m_view->text(), m_rates.current());
}

void MenuBarController::keepFromMenu()
{
    // A failure is told in the window, where the text stays.
    if (!m_view->keepAsNotebook() && !m_view->isVisible() && !m_view->text().isEmpty())
        openQuickCalculator();
}

QPoint MenuBarController::placeForView() const
{
    QRect icon = m_icon && m_icon->isShown() ? m_icon->geometry() : QRect();
    QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen) {
        icon = QRect();
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QuickCalcView::viewSize);
    return popupPosition(icon, available, m_view->size());
}

QPoint MenuBarController::popupPosition(const QRect& icon, const QRect& available, const QSize& size)
{
    QPoint place;
    if (icon.isValid()) {
        // Below an icon in a top panel, above one in a bottom panel, centred on it.
        place.setX(icon.x() + (icon.width() - size.width()) / 2);
        const bool topPanel = icon.y() + icon.height() / 2 < available.y() + available.height() / 2;
        place.setY(topPanel ? icon.y() + icon.height() + popupMargin : icon.y() - popupMargin - size.height());
    } else {
        place = QPoint(available.right() + 1 - popupMargin - size.width(), available.top() + popupMargin);
    }
    const int right = std::max(available.left(), available.right() + 1 - size.width());
    const int bottom = std::max(available.top(), available.bottom() + 1 - size.height());
    return QPoint(std::clamp(place.x(), available.left(), right), std::clamp(place.y(), available.top(), bottom));
}
