#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// What the notebook's status bar says on its left, worked out from the state of the engine, the store and the
// rates by the first rule that applies: the engine failed to start, else the last save failed, else the notebook
// is still being calculated after a while, else a rate notice is up, else the notebook uses a currency and there
// are rates to date it; otherwise nothing.
struct StatusLine {
    enum class Kind { Empty, EngineFailed, SaveFailed, Calculating, Notice, RatesDate };
    // A mark before or after the text.
    enum class Mark { None, Warning, Busy, Done, Offline };

    struct Facts {
        bool engineFailed = false;
        // Why the last save failed, until a save succeeds.
        std::optional<QString> saveError;
        // The notebook's evaluation has been going on for a while (a large notebook opened or imported).
        bool isCalculating = false;
        std::optional<QString> noticeText;
        bool noticeOK = true;
        bool isRefreshing = false;
        bool usesCurrency = false;
        // The current rates' date as this locale writes it; none without rates.
        std::optional<QString> ratesDate;
        std::optional<QString> lastError;
    };

    static inline const QString engineFailedText
        = QStringLiteral(QT_TRANSLATE_NOOP("StatusLine", "The math engine didn't start. Restart the app."));
    static inline const QString saveFailedText
        = QStringLiteral(QT_TRANSLATE_NOOP("StatusLine", "Couldn't save changes, retrying"));
    static inline const QString calculatingText = QStringLiteral(QT_TRANSLATE_NOOP("StatusLine", "Calculating\u2026"));
    static inline const QString ratesDateText = QStringLiteral(QT_TRANSLATE_NOOP("StatusLine", "Rates as of %1"));

    Kind kind = Kind::Empty;
    QString text;
    Mark leading = Mark::None;
    Mark trailing = Mark::None;
    // The tooltip of the mark that explains itself: the save error, or the rates error after the date.
    QString toolTip;

    static StatusLine compose(const Facts& facts);
    // The hint on the right.
    static QString hint(bool hasSuggestion);

    bool operator==(const StatusLine&) const = default;

    Q_DECLARE_TR_FUNCTIONS(StatusLine)
};
