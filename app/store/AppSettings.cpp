#include "store/AppSettings.h"

#include "store/EvaluationDefaults.h"
#include "store/UserDefaults.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr const char* fontSizeKey = "fontSize";
constexpr const char* decimalsKey = "decimals";
constexpr const char* groupingKey = "grouping";
constexpr const char* currencyKey = "currency";
constexpr const char* showsMenuBarKey = "showsMenuBar";
constexpr const char* usesHotKeyKey = "usesHotKey";

const QString testingSuite = QStringLiteral("uitesting-settings");
const QString fallbackCurrency = QStringLiteral("USD");

// A stored value read as an integer the forgiving way: numbers lose their fraction, bools count as 0 and 1, a
// text gives its leading integer; anything else, an absent value included, is 0.
qint64 forgivingInteger(const QVariant& value)
{
    if (auto whole = UserDefaults::wholeNumber(value))
        return *whole;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        double number = value.toDouble();
        return std::isfinite(number) && std::abs(number) < UserDefaults::maxExactDouble ? qint64(number) : 0;
    }
    case QMetaType::QString: {
        QString text = value.toString().trimmed();
        qsizetype end = (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) ? 1 : 0;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        return text.left(end).toLongLong();
    }
    default:
        return 0;
    }
}

QString localeCurrency(const QLocale& locale)
{
    QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
    return code.isEmpty() ? fallbackCurrency : code;
}

} // namespace

const QStringList& AppSettings::currencyChoices()
{
    static const QStringList choices {
        "USD", "EUR", "GBP", "INR", "AUD", "CAD", "JPY", "AED", "SGD", "CHF", "NZD", "ZAR"};
    return choices;
}

AppSettings& AppSettings::shared()
{
    static AppSettings* settings
        = new AppSettings(defaultsFor(LaunchFlags::current()), QLocale(), QCoreApplication::instance());
    return *settings;
}

std::unique_ptr<QSettings> AppSettings::defaultsFor(const LaunchFlags& flags)
{
    if (!flags.isUITesting())
        return UserDefaults::standard();
    UserDefaults::removeSuite(testingSuite);
    return UserDefaults::suite(testingSuite);
}

AppSettings::AppSettings(std::unique_ptr<QSettings> defaults, const QLocale& locale, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
{
    QSettings& stored = *m_defaults;

    qint64 fontSize = forgivingInteger(stored.value(fontSizeKey));
    if (fontSize >= minFontSize && fontSize <= maxFontSize)
        m_fontSize = int(fontSize);

    std::optional<qint64> decimals = UserDefaults::wholeNumber(stored.value(decimalsKey));
    if (decimals && *decimals >= 0 && *decimals <= maxDecimals)
        m_decimals = int(*decimals);

    QVariant grouping = stored.value(groupingKey);
    if (grouping.typeId() == QMetaType::QString) {
        if (auto known = ResultFormatter::groupingFromRawValue(grouping.toString().toStdString()))
            m_grouping = *known;
    }

    QVariant currency = stored.value(currencyKey);
    QString fromLocale = localeCurrency(locale);
    if (currency.typeId() == QMetaType::QString)
        m_currency = currency.toString();
    else
        m_currency = currencyChoices().contains(fromLocale) ? fromLocale : fallbackCurrency;

    QVariant showsMenuBar = stored.value(showsMenuBarKey);
    if (showsMenuBar.typeId() == QMetaType::Bool)
        m_showsMenuBar = showsMenuBar.toBool();
    QVariant usesHotKey = stored.value(usesHotKeyKey);
    if (usesHotKey.typeId() == QMetaType::Bool)
        m_usesHotKey = usesHotKey.toBool();
}

template <typename T, typename Signal>
void AppSettings::assign(T& member, const T& value, const char* key, const QVariant& stored, Signal signal)
{
    // Written every time, so the stored form is there even when the value only ever had its default.
    m_defaults->setValue(QLatin1String(key), stored);
    m_defaults->sync();
    if (member == value)
        return;
    member = value;
    emit(this->*signal)();
}

void AppSettings::setFontSize(int fontSize)
{
    assign(m_fontSize, fontSize, fontSizeKey, fontSize, &AppSettings::fontSizeChanged);
}

void AppSettings::setDecimals(std::optional<int> decimals)
{
    assign(
        m_decimals, decimals, decimalsKey, decimals.value_or(automaticDecimalsStored), &AppSettings::decimalsChanged);
}

void AppSettings::setGrouping(Grouping grouping)
{
    QString raw = QString::fromStdString(std::string(ResultFormatter::rawValue(grouping)));
    assign(m_grouping, grouping, groupingKey, raw, &AppSettings::groupingChanged);
}

void AppSettings::setCurrency(const QString& currency)
{
    assign(m_currency, currency, currencyKey, currency, &AppSettings::currencyChanged);
}

void AppSettings::setShowsMenuBar(bool showsMenuBar)
{
    assign(m_showsMenuBar, showsMenuBar, showsMenuBarKey, showsMenuBar, &AppSettings::showsMenuBarChanged);
}

void AppSettings::setUsesHotKey(bool usesHotKey)
{
    assign(m_usesHotKey, usesHotKey, usesHotKeyKey, usesHotKey, &AppSettings::usesHotKeyChanged);
}

ResultFormatter AppSettings::formatter() const
{
    return EvaluationDefaults::localFormatter(m_grouping, m_decimals);
}
