/*
 * Checks that the general settings page and the stored settings agree in both directions: stored
 * values appear in the controls, and using a control changes the setting straight away. Each test
 * opens its own file, puts AppSettings on it and builds the view on top, in that order, so the
 * view is destroyed before the settings it refers to. Pickers are driven by emitting their
 * activated signal, which Qt sends for a user's choice and not for a change made by code.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include "shell/SettingsView.h"
#include "store/AppSettings.h"
#include "store/UserDefaults.h"

class TestSettingsView : public QObject {
    Q_OBJECT

private slots:
    // The counter gives each test and each data row a new file name, so settings start from their
    // defaults unless the test writes some first.
    void init() { m_file = m_home.filePath(QStringLiteral("settings-%1.json").arg(++m_files)); }

    void storedValuesOutsideTheChoicesShowNoChoice_data()
    {
        QTest::addColumn<QVariant>("decimals");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<QString>("decimalsShown");
        QTest::addColumn<QString>("currencyShown");
        QTest::addColumn<QString>("groupingShown");
        // The first three columns are stored, the last three are the expected picker texts. An
        // empty text means that no entry is selected, as for 7 decimals or the currency XYZ.
        // Grouping differs: the unknown value "Thousands" shows as "Same as this computer".
        QTest::newRow("offered") << QVariant(2) << "INR"
                                 << "lakh"
                                 << "2 at most"
                                 << "Indian Rupee (INR)"
                                 << "Lakh and crore (10,00,000)";
        QTest::newRow("as needed") << QVariant(-1) << "USD"
                                   << "none"
                                   << "As needed"
                                   << "US Dollar (USD)"
                                   << "None (1000000)";
        QTest::newRow("above the offered decimals, an unlisted currency") << QVariant(7) << "XYZ"
                                                                          << "Thousands"
                                                                          << ""
                                                                          << ""
                                                                          << "Same as this computer";
    }

    void storedValuesOutsideTheChoicesShowNoChoice()
    {
        QFETCH(QVariant, decimals);
        QFETCH(QString, currency);
        QFETCH(QString, grouping);
        QFETCH(QString, decimalsShown);
        QFETCH(QString, currencyShown);
        QFETCH(QString, groupingShown);
        {
            // The inner scope destroys this QSettings before AppSettings opens the file; its
            // destructor writes out pending changes.
            QSettings stored(m_file, UserDefaults::format());
            stored.setValue(QStringLiteral("decimals"), decimals);
            stored.setValue(QStringLiteral("currency"), currency);
            stored.setValue(QStringLiteral("grouping"), grouping);
        }
        AppSettings settings(std::make_unique<QSettings>(m_file, UserDefaults::format()), QLocale("en_US"));
        GeneralSettingsView view(settings);
        QCOMPARE(view.decimalsPicker()->currentText(), decimalsShown);
        QCOMPARE(view.currencyPicker()->currentText(), currencyShown);
        QCOMPARE(view.groupingPicker()->currentText(), groupingShown);
        // Showing is not choosing: the stored values stay until the user picks.
        QCOMPARE(QSettings(m_file, UserDefaults::format()).value(QStringLiteral("currency")).toString(), currency);
    }

    void pickingWritesTheSettingAtOnce()
    {
        AppSettings settings(std::make_unique<QSettings>(m_file, UserDefaults::format()), QLocale("en_US"));
        GeneralSettingsView view(settings);
        QCOMPARE(view.decimalsPicker()->count(), 8);
        QCOMPARE(view.currencyPicker()->count(), 12);

        // Emitting the signal does not move the picker's current entry, so the setting has to
        // follow from the index passed. Entry 3 is two decimals and entry 0 is "As needed", which
        // reads back as no value.
        view.decimalsPicker()->activated(3);
        QCOMPARE(settings.decimals(), std::optional<int>(2));
        view.decimalsPicker()->activated(0);
        QCOMPARE(settings.decimals(), std::nullopt);
        view.groupingPicker()->activated(2);
        QCOMPARE(settings.grouping(), AppSettings::Grouping::Lakh);
        // Found by its code, so the test does not depend on the order of the currencies.
        view.currencyPicker()->activated(view.currencyPicker()->findData(QStringLiteral("JPY")));
        QCOMPARE(settings.currency(), QStringLiteral("JPY"));
        // Read through a second QSettings, so the choice must have gone beyond the AppSettings
        // object.
        QCOMPARE(QSettings(m_file, UserDefaults::format()).value(QStringLiteral("currency")).toString(),
            QStringLiteral("JPY"));
    }

    void theStepperStaysWithinElevenToTwentyFour()
    {
        AppSettings settings(std::make_unique<QSettings>(m_file, UserDefaults::format()), QLocale("en_US"));
        settings.setFontSize(12);
        GeneralSettingsView view(settings);
        QCOMPARE(view.sizeLabel()->text(), QStringLiteral("Size: 12"));
        view.smallerButton()->click();
        QCOMPARE(settings.fontSize(), 11);
        QVERIFY(!view.smallerButton()->isEnabled());
        // click() does nothing on a disabled button, so the size stays at 11. The same holds at
        // the top: from 23 the first click gives 24 and disables the button, and the second has no
        // effect.
        view.smallerButton()->click();
        QCOMPARE(settings.fontSize(), 11);

        // A change made elsewhere shows at once.
        settings.setFontSize(23);
        QCOMPARE(view.sizeLabel()->text(), QStringLiteral("Size: 23"));
        view.biggerButton()->click();
        view.biggerButton()->click();
        QCOMPARE(settings.fontSize(), 24);
        QVERIFY(!view.biggerButton()->isEnabled());
    }

    // Relies on the defaults of a new file, where both the tray and the hot key are on. Turning
    // the tray off disables the hot key box but keeps its check mark and its stored value, so the
    // user's choice is back when the tray returns.
    void theHotKeyToggleRestsWhileTheTrayIsOff()
    {
        AppSettings settings(std::make_unique<QSettings>(m_file, UserDefaults::format()), QLocale("en_US"));
        GeneralSettingsView view(settings);
        QCOMPARE(view.hotKeyToggle()->text(), QStringLiteral("Open it from any app with Ctrl+Alt+="));
        QVERIFY(view.hotKeyToggle()->isEnabled());
        view.trayToggle()->click();
        QCOMPARE(settings.showsMenuBar(), false);
        QVERIFY(!view.hotKeyToggle()->isEnabled());
        QVERIFY(view.hotKeyToggle()->isChecked());
        QCOMPARE(settings.usesHotKey(), true);
        view.trayToggle()->click();
        QVERIFY(view.hotKeyToggle()->isEnabled());
        // The last steps cover both directions: a click changes the setting, and a change to the
        // setting checks the box again.
        view.hotKeyToggle()->click();
        QCOMPARE(settings.usesHotKey(), false);
        settings.setUsesHotKey(true);
        QVERIFY(view.hotKeyToggle()->isChecked());
    }

private:
    QTemporaryDir m_home;
    // Grows over the whole run, as QtTest uses one test object for all functions and rows.
    int m_files = 0;
    QString m_file;
};

QTEST_MAIN(TestSettingsView)
#include "TestSettingsView.moc"
