#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class TrayController;

// The "General" settings: text size, how numbers show, the templates' currency and the tray calculator. Every
// control writes its setting at once and follows it when it changes elsewhere (Bigger Text, another window);
// there is nothing to apply. A stored value the lists do not offer shows as no choice until the user picks one.
class GeneralSettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize viewSize {460, 420};

    // `tray`, when there is one, tells whether the hot key works; a key it could not take is explained under its
    // toggle.
    explicit GeneralSettingsView(AppSettings& settings, TrayController* tray = nullptr, QWidget* parent = nullptr);

    // The row text of a currency: its name in the current language and its code, or the code twice when the
    // language names none.
    static QString currencyLabel(const QString& code);

    // The controls, for tests.
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QToolButton* smallerButton() const { return m_smaller; }
    QToolButton* biggerButton() const { return m_bigger; }
    QComboBox* decimalsPicker() const { return m_decimals; }
    QComboBox* groupingPicker() const { return m_grouping; }
    QComboBox* currencyPicker() const { return m_currency; }
    QCheckBox* trayToggle() const { return m_showsTray; }
    QCheckBox* hotKeyToggle() const { return m_usesHotKey; }
    // Why the hot key does not work; hidden while it works or is off.
    QLabel* hotKeyProblem() const { return m_hotKeyProblem; }

private:
    QWidget* textSection();
    QWidget* numbersSection();
    QWidget* traySection();
    void showFontSize();
    void showDecimals();
    void showGrouping();
    void showCurrency();
    void showTray();
    void showHotKey();
    void showHotKeyStatus();

    AppSettings& m_settings;
    QPointer<TrayController> m_tray;
    QLabel* m_sizeLabel = nullptr;
    QToolButton* m_smaller = nullptr;
    QToolButton* m_bigger = nullptr;
    QComboBox* m_decimals = nullptr;
    QComboBox* m_grouping = nullptr;
    QComboBox* m_currency = nullptr;
    QCheckBox* m_showsTray = nullptr;
    QCheckBox* m_usesHotKey = nullptr;
    QLabel* m_hotKeyProblem = nullptr;
};
