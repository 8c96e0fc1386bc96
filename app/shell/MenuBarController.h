#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

#include "shell/QuickCalcView.h"
#include "shell/TrayController.h"

class AppSettings;
class HotKeyGrab;
class NotebookApp;
class NotebookSession;
class QAction;
class RateSource;
class TrayIcon;

// The quick calculator behind the tray icon and the hot key Ctrl+Alt+=. The icon shows while "showsMenuBar" is on;
// the key is taken while that and "usesHotKey" are both on, and given back when either goes off and when the
// controller goes. A click on the icon, the key and `numbrook --quick-calc` all toggle the same window, so a
// desktop without a tray, or one that lets no program take the key, still reaches it.
class MenuBarController : public TrayController {
    Q_OBJECT

public:
    // A toggle this soon after the window closed itself on losing the focus is the click or key that took the
    // focus: it meant to close the window, not to open it again.
    static constexpr int reopenGuardMs = 300;
    // Between the window and the tray icon or the screen's edge.
    static constexpr int popupMargin = 8;

    using SessionFactory = std::function<std::unique_ptr<NotebookSession>()>;

    struct Dependencies {
        AppSettings& settings;
        RateSource& rates;
        QuickCalcView::Keep keep;
        std::function<void()> openMainWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::unique_ptr<TrayIcon> icon;
        std::unique_ptr<HotKeyGrab> hotKey;
        // A fresh session for each opening; by default one over the real engine, which loads math.js only once a
        // line needs it: the window's engine already holds a copy, and most kept texts are plain sums.
        SessionFactory makeSession = {};
    };

    explicit MenuBarController(Dependencies dependencies, QObject* parent = nullptr);
    ~MenuBarController() override;

    // The controller of the running application: the desktop's tray, the X display's key, and the app's windows.
    static std::unique_ptr<TrayController> forApplication(NotebookApp& app);

    bool canBringBack() const override;
    void toggleQuickCalculator() override;
    HotKeyStatus hotKeyStatus() const override { return m_hotKeyStatus; }

    // Shows the icon and takes the key as the settings say.
    void sync();

    // Where the window goes: beside the icon when the desktop tells where it is, else at the top right of the
    // available area of the screen.
    static QPoint popupPosition(const QRect& icon, const QRect& available, const QSize& size);

    QuickCalcView* view() const { return m_view.get(); }
    QMenu* menu() const { return m_menu.get(); }

private:
    void setHotKey(bool on);
    void setHotKeyStatus(HotKeyStatus status);
    void openQuickCalculator();
    // Starts the next opening's session ahead, so its engine has loaded its scripts before the key is pressed. Only
    // once the quick calculator has been opened: until then a second engine would cost its memory for nothing, and
    // the first opening makes its own.
    void prepareSession();
    void keepFromMenu();
    QPoint placeForView() const;

    AppSettings& m_settings;
    RateSource& m_rates;
    std::function<void()> m_openMainWindow;
    std::function<void()> m_openSettings;
    std::function<void()> m_quit;
    SessionFactory m_makeSession;
    std::unique_ptr<TrayIcon> m_icon;
    std::unique_ptr<HotKeyGrab> m_hotKey;
    HotKeyStatus m_hotKeyStatus = HotKeyStatus::Off;
    std::unique_ptr<QuickCalcView> m_view;
    // Fresh: it has evaluated nothing but the kept text, with the rates of that moment.
    std::unique_ptr<NotebookSession> m_nextSession;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_keepAction = nullptr;
    // Since the window last closed itself on losing the focus; invalid when it has not.
    QElapsedTimer m_closedByFocus;
};
