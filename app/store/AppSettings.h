#pragma once

#include "CalcCore/format/ResultFormatter.h"
#include "store/LaunchFlags.h"

#include <QLocale>
#include <QObject>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <optional>

// The user's preferences. Each is read once, when the object is made, and falls back to its default when the
// stored value is missing, out of range or of the wrong type. Every set writes the value back at once (even an
// unchanged one); the property's signal is sent only when the value changes.
class AppSettings : public QObject {
    Q_OBJECT
public:
    using Grouping = ResultFormatter::Grouping;

    static constexpr int defaultFontSize = 14;
    static constexpr int minFontSize = 11;
    static constexpr int maxFontSize = 24;
    // Stored decimals above the settings window's choices are still honoured up to this.
    static constexpr int maxDecimals = 10;
    // What "decimals" holds for "as many as needed".
    static constexpr int automaticDecimalsStored = -1;

    // The currencies offered for the built-in templates, in the order the settings window lists them.
    static const QStringList& currencyChoices();

    // The process-wide settings: the user's own, or under "-uitesting" a suite emptied at every launch.
    static AppSettings& shared();
    // The store the shared settings use for `flags`; a testing store is emptied first.
    static std::unique_ptr<QSettings> defaultsFor(const LaunchFlags& flags);

    // `locale` gives the default currency.
    AppSettings(std::unique_ptr<QSettings> defaults, const QLocale& locale, QObject* parent = nullptr);

    int fontSize() const { return m_fontSize; }
    void setFontSize(int fontSize);
    // None: as many decimals as the formatter's own rule gives.
    std::optional<int> decimals() const { return m_decimals; }
    void setDecimals(std::optional<int> decimals);
    Grouping grouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);
    // Three-letter code the built-in templates are written in; not checked against currencyChoices().
    const QString& currency() const { return m_currency; }
    void setCurrency(const QString& currency);
    bool showsMenuBar() const { return m_showsMenuBar; }
    void setShowsMenuBar(bool showsMenuBar);
    bool usesHotKey() const { return m_usesHotKey; }
    void setUsesHotKey(bool usesHotKey);

    // A formatter for the current locale and time zone with the user's grouping and decimals.
    ResultFormatter formatter() const;

    QSettings& defaults() const { return *m_defaults; }

signals:
    void fontSizeChanged();
    void decimalsChanged();
    void groupingChanged();
    void currencyChanged();
    void showsMenuBarChanged();
    void usesHotKeyChanged();

private:
    template <typename T, typename Signal>
    void assign(T& member, const T& value, const char* key, const QVariant& stored, Signal signal);

    std::unique_ptr<QSettings> m_defaults;
    int m_fontSize = defaultFontSize;
    std::optional<int> m_decimals;
    Grouping m_grouping = Grouping::System;
    QString m_currency;
    bool m_showsMenuBar = true;
    bool m_usesHotKey = true;
};
