/*
 * Checks that settings survive storage and fall back to defaults when a stored value is missing or
 * unusable. Most tests open an AppSettings on a settings file of their own, then compare its
 * fields as text or look at the raw stored values. The tests of named suites go through
 * UserDefaults and rely on initTestCase having pointed the configuration folder into the temporary
 * one. File modes and the separation of test runs from the user's own settings are checked there
 * too.
 */
#include "store/AppSettings.h"
#include "store/UserDefaults.h"
#include "tests/WrittenFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Grouping = ResultFormatter::Grouping;

// Every field in one comparable form; decimals none reads as "none".
QStringList fields(const AppSettings& settings)
{
    // The order matters: storedValuesReadBack picks a field by its index here, from 0 for the font
    // size to 5 for the hot key.
    return {
        QString::number(settings.fontSize()),
        settings.decimals() ? QString::number(*settings.decimals()) : "none",
        QString::fromStdString(std::string(ResultFormatter::rawValue(settings.grouping()))),
        settings.currency(),
        settings.showsMenuBar() ? "true" : "false",
        settings.usesHotKey() ? "true" : "false",
    };
}

} // namespace

class TestAppSettings : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the run and removed with the object, so file names inside it must not
    // repeat.
    QTemporaryDir m_home;
    // Numbers both the "settings-N" and the "stored-N" files, so no number is used twice.
    int m_files = 0;

    // A fresh settings file of its own, never opened before in this process.
    std::unique_ptr<QSettings> freshDefaults()
    {
        // QSettings shares its contents between objects open on the same file in one process, so a
        // reused name could bring back values from an earlier test. The counter is raised first,
        // so the first file is number 1.
        return std::make_unique<QSettings>(
            m_home.filePath(QString("settings-%1.json").arg(++m_files)), UserDefaults::format());
    }

private slots:
    // Qt Test runs this before the other tests, so the variable is set before the first named
    // suite is opened.
    void initTestCase()
    {
        // The named suites live in the user's configuration folder.
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
    }

    // The locale's own currency is used when the application offers it, otherwise USD. Brazil's
    // currency is not offered and the "C" locale has none, so both end at USD.
    void freshStoreGivesTheDefaults_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("currency");
        QTest::newRow("United States") << "en_US"
                                       << "USD";
        QTest::newRow("Germany") << "de_DE"
                                 << "EUR";
        QTest::newRow("India") << "hi_IN"
                               << "INR";
        QTest::newRow("currency not offered") << "pt_BR"
                                              << "USD";
        QTest::newRow("no currency") << "C"
                                     << "USD";
    }

    void freshStoreGivesTheDefaults()
    {
        QFETCH(QString, locale);
        QFETCH(QString, currency);
        AppSettings settings(freshDefaults(), QLocale(locale));
        // Only the currency follows the locale; the other five fields have fixed defaults.
        QCOMPARE(fields(settings), (QStringList {"14", "none", "system", currency, "true", "true"}));
    }

    void unreadableFileGivesTheDefaults()
    {
        QString path = m_home.filePath("unreadable.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text breaks off inside "false". Although the font size of 20 is complete, nothing
        // from a damaged file is used and the size reads as 14.
        file.write("{\"fontSize\": 20, \"showsMenuBar\": fal");
        file.close();
        AppSettings settings(std::make_unique<QSettings>(path, UserDefaults::format()), QLocale("en_US"));
        QCOMPARE(fields(settings), (QStringList {"14", "none", "system", "USD", "true", "true"}));
    }

    // The odd rows show that an unusable value gives the default, not the nearest allowed one: a
    // font size of 25 reads as 14, not 24. The key says where the value is stored, the field
    // number which entry of fields() must show it.
    void storedValuesReadBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("read");
        QTest::newRow("font size lowest") << "fontSize" << QVariant(11) << 0 << "11";
        QTest::newRow("font size highest") << "fontSize" << QVariant(24) << 0 << "24";
        QTest::newRow("font size too small") << "fontSize" << QVariant(10) << 0 << "14";
        QTest::newRow("font size too large") << "fontSize" << QVariant(25) << 0 << "14";
        // The fraction is cut off, not rounded: 12.7 gives 12, where rounding would give 13.
        QTest::newRow("font size with a fraction") << "fontSize" << QVariant(12.7) << 0 << "12";
        QTest::newRow("font size as text") << "fontSize" << QVariant("16") << 0 << "16";
        QTest::newRow("font size as other text") << "fontSize" << QVariant("big") << 0 << "14";
        // The stored form of "no fixed decimals" is -1. Other negative numbers also read as none,
        // but only because they are out of range.
        QTest::newRow("decimals none") << "decimals" << QVariant(-1) << 1 << "none";
        QTest::newRow("decimals zero") << "decimals" << QVariant(0) << 1 << "0";
        QTest::newRow("decimals beyond the window's") << "decimals" << QVariant(7) << 1 << "7";
        QTest::newRow("decimals highest") << "decimals" << QVariant(10) << 1 << "10";
        QTest::newRow("decimals too many") << "decimals" << QVariant(11) << 1 << "none";
        QTest::newRow("decimals negative") << "decimals" << QVariant(-5) << 1 << "none";
        // Decimals are stricter than the font size: a fraction or a number held as text is refused
        // instead of converted.
        QTest::newRow("decimals with a fraction") << "decimals" << QVariant(2.5) << 1 << "none";
        QTest::newRow("decimals as text") << "decimals" << QVariant("3") << 1 << "none";
        QTest::newRow("grouping lakh") << "grouping" << QVariant("lakh") << 2 << "lakh";
        QTest::newRow("grouping none") << "grouping" << QVariant("none") << 2 << "none";
        QTest::newRow("grouping in other case") << "grouping" << QVariant("Lakh") << 2 << "system";
        QTest::newRow("grouping as a number") << "grouping" << QVariant(2) << 2 << "system";
        // Any text is accepted as a currency, even an empty one. Only a value of another type
        // falls back to the locale's currency, here EUR for de_DE.
        QTest::newRow("currency not offered") << "currency" << QVariant("XYZ") << 3 << "XYZ";
        QTest::newRow("currency empty") << "currency" << QVariant("") << 3 << "";
        QTest::newRow("currency as a number") << "currency" << QVariant(5) << 3 << "EUR";
        QTest::newRow("menu bar off") << "showsMenuBar" << QVariant(false) << 4 << "false";
        // Switches accept only a real boolean. Text "false" and the number 0 are both ignored, so
        // the default of true stays.
        QTest::newRow("menu bar as text") << "showsMenuBar" << QVariant("false") << 4 << "true";
        QTest::newRow("menu bar as a number") << "showsMenuBar" << QVariant(0) << 4 << "true";
        QTest::newRow("hot key off") << "usesHotKey" << QVariant(false) << 5 << "false";
        QTest::newRow("hot key as text") << "usesHotKey" << QVariant("no") << 5 << "true";
    }

    void storedValuesReadBack()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, field);
        QFETCH(QString, read);
        QString path = m_home.filePath(QString("stored-%1.json").arg(++m_files));
        {
            // The block ends the writer before the settings open the same file; a QSettings object
            // writes its pending changes when it is destroyed.
            QSettings writer(path, UserDefaults::format());
            writer.setValue(key, stored);
        }
        AppSettings settings(std::make_unique<QSettings>(path, UserDefaults::format()), QLocale("de_DE"));
        QCOMPARE(fields(settings).at(field), read);
        // An odd value is left as it is until the user sets that field.
        QCOMPARE(settings.defaults().value(key), stored);
    }

    void settersWriteTheStoredFormAndNotifyOnlyOnChange()
    {
        struct Case {
            const char* key;
            std::function<void(AppSettings&)> set;
            void (AppSettings::*signal)();
            QVariant stored;
        };
        // Each case sets something other than the default, for example 18 against 14 or JPY
        // against USD. Setting the default itself would be no change and would raise no signal.
        const Case cases[] = {
            {"fontSize", [](AppSettings& s) { s.setFontSize(18); }, &AppSettings::fontSizeChanged, 18},
            {"decimals", [](AppSettings& s) { s.setDecimals(2); }, &AppSettings::decimalsChanged, 2},
            {"grouping", [](AppSettings& s) { s.setGrouping(Grouping::Lakh); }, &AppSettings::groupingChanged, "lakh"},
            {"currency", [](AppSettings& s) { s.setCurrency("JPY"); }, &AppSettings::currencyChanged, "JPY"},
            {"showsMenuBar", [](AppSettings& s) { s.setShowsMenuBar(false); }, &AppSettings::showsMenuBarChanged,
                false},
            {"usesHotKey", [](AppSettings& s) { s.setUsesHotKey(false); }, &AppSettings::usesHotKeyChanged, false},
        };
        for (const Case& test : cases) {
            // A new file for each case keeps one setter's value from reaching the next.
            AppSettings settings(freshDefaults(), QLocale("en_US"));
            QSignalSpy changed(&settings, test.signal);
            test.set(settings);
            QVERIFY2(changed.count() == 1, test.key);
            QCOMPARE(settings.defaults().value(test.key), test.stored);

            // The same value again: written, but nobody is told.
            settings.defaults().remove(test.key);
            // With the key removed, the second call has to write it again to pass the comparison
            // below. A setter that returned early on an equal value would leave the key missing.
            test.set(settings);
            QVERIFY2(changed.count() == 1, test.key);
            QCOMPARE(settings.defaults().value(test.key), test.stored);
        }
    }

    void decimalsNoneIsStoredAsMinusOne()
    {
        AppSettings settings(freshDefaults(), QLocale("en_US"));
        QSignalSpy changed(&settings, &AppSettings::decimalsChanged);
        // None is already the default, so the value goes to 3 first. That makes the step back to
        // none a real change, and both steps are announced.
        settings.setDecimals(3);
        settings.setDecimals(std::nullopt);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(settings.defaults().value("decimals"), QVariant(-1));
    }

    // Another process reads the file afresh; copying it to a name this process has never opened does the same.
    void valuesKeepTheirTypesOnDisk()
    {
        QString written = m_home.filePath("written.json");
        {
            // The block ends the settings before the file is copied, so that all values have
            // reached the disk.
            AppSettings settings(std::make_unique<QSettings>(written, UserDefaults::format()), QLocale("en_US"));
            settings.setFontSize(20);
            settings.setDecimals(std::nullopt);
            settings.setGrouping(Grouping::Thousands);
            settings.setCurrency("CHF");
            settings.setShowsMenuBar(false);
            settings.setUsesHotKey(true);
            // The last three digits are milliseconds, which must survive along with the date.
            QDateTime checkedAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::UTC);
            settings.defaults().setValue("updateCheckedAt", checkedAt);
        }
        QString copy = m_home.filePath("copy.json");
        QVERIFY(QFile::copy(written, copy));

        QSettings reread(copy, UserDefaults::format());
        // The type is compared because text "false" would be ignored when read by AppSettings, and
        // the menu bar would come back on.
        QCOMPARE(reread.value("showsMenuBar").typeId(), QMetaType::Bool);
        QCOMPARE(reread.value("fontSize").toInt(), 20);
        QCOMPARE(reread.value("decimals").toInt(), -1);
        QCOMPARE(reread.value("updateCheckedAt").typeId(), QMetaType::QDateTime);
        QCOMPARE(
            reread.value("updateCheckedAt").toDateTime(), QDateTime::fromMSecsSinceEpoch(1'765'000'000'123, Qt::UTC));
        AppSettings settings(std::make_unique<QSettings>(copy, UserDefaults::format()), QLocale("en_US"));
        QCOMPARE(fields(settings), (QStringList {"20", "none", "thousands", "CHF", "false", "true"}));
    }

    void settingsFilesAreTheUsersAlone()
    {
        // Files an earlier version left readable by everyone, as Qt makes them.
        const QString folder = m_home.filePath("config/Numbrook");
        QVERIFY(QDir().mkpath(folder));
        QFile older(folder + "/older.json");
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write(R"({"scratch": "salary 5200"})");
        older.close();
        // Sets the wide modes outright, so the test does not depend on the umask.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(older.fileName()).constData(), 0644), 0);

        // One file exists already with mode 0644 and the other is made here; both must end at
        // 0600.
        for (const char* name : {"older", "newer"}) {
            auto settings = UserDefaults::suite(name);
            settings->setValue("scratch", "rent 1800");
            // Forces the write now, so the status and the mode below describe the file on disk.
            settings->sync();
            QCOMPARE(settings->status(), QSettings::NoError);
            QCOMPARE(WrittenFiles::modeOf(folder + "/" + name + ".json"), 0600);
        }
        QCOMPARE(WrittenFiles::modeOf(folder), 0700);
        QCOMPARE(UserDefaults::suite("older")->value("scratch"), "rent 1800");
    }

    void testingRunsStartFromTheDefaults()
    {
        // Leftover values are planted in both places, 20 in the test suite and 22 in the user's
        // settings. A testing run must show neither.
        UserDefaults::suite("uitesting-settings")->setValue("fontSize", 20);
        UserDefaults::standard()->setValue("fontSize", 22);

        AppSettings testing(AppSettings::defaultsFor(LaunchFlags({"numbrook", "-uitesting"})), QLocale("en_US"));
        QCOMPARE(testing.fontSize(), 14);
        testing.setFontSize(12);
        // Asking for the testing defaults again drops the 12 just set, so each testing run starts
        // at 14.
        AppSettings again(AppSettings::defaultsFor(LaunchFlags({"numbrook", "-uitesting"})), QLocale("en_US"));
        QCOMPARE(again.fontSize(), 14);

        // The user's 22 is still there, so the testing runs did not write over it.
        AppSettings user(AppSettings::defaultsFor(LaunchFlags({"numbrook"})), QLocale("en_US"));
        QCOMPARE(user.fontSize(), 22);
        // Confirms that the standard settings were opened below the temporary folder set in
        // initTestCase.
        QVERIFY(user.defaults().fileName().startsWith(m_home.filePath("config")));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "TestAppSettings.moc"
