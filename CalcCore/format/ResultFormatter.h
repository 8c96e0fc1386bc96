#pragma once

#include "CalcCore/engine/EngineValue.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Turns evaluator answers into text: a display form (localised, grouped) for the result column, exports and
// charts, and a plain form (unlocalised) for copied text and CSV. Numbers go from the evaluator's decimal text
// straight to the formatter, never through floating point.
//
// A value: the four settings never change after construction. The ICU formatters behind it are costly to build,
// so each instance builds them on first use and keeps them; copies share them, and a lock makes that safe from
// any thread.
class ResultFormatter {
public:
    // Digit grouping of the display form; the settings store the raw values.
    enum class Grouping { System, Thousands, Lakh, None };
    static constexpr std::array allGroupings {Grouping::System, Grouping::Thousands, Grouping::Lakh, Grouping::None};
    static std::string_view rawValue(Grouping grouping);
    static std::optional<Grouping> groupingFromRawValue(std::string_view raw);

    // Automatic maximum of fraction digits when no fixed count is given.
    static constexpr int automaticNumberDecimals = 10;
    static constexpr int automaticQuantityDecimals = 6;
    // The evaluator works to 64 significant digits, the last of which are guard digits: 1/3 + 1/3 + 1/3 comes back
    // as 0.999…9. Copied text, which lands in spreadsheets and scripts, keeps this many.
    static constexpr int plainSignificantDigits = 60;

    // `locale` is an ICU locale name ("en_US", "de_DE"); `timeZone` a zone identifier ("Europe/Berlin") used for
    // dates whose value names no usable zone; `decimals` the maximum of fraction digits for numbers and
    // non-currency quantities, none for automatic.
    ResultFormatter(std::string locale, std::string timeZone, Grouping grouping, std::optional<int> decimals);

    const std::string& locale() const { return m_locale; }
    const std::string& timeZone() const { return m_timeZone; }
    Grouping grouping() const { return m_grouping; }
    std::optional<int> decimals() const { return m_decimals; }

    std::string format(const EngineValue& value) const;
    // A value's display text, an error's message, or the empty text for a line without a result.
    std::string formatResult(const LineResult& result) const;
    std::string plain(const EngineValue& value) const;
    // A number's plain text: the evaluator's decimal text with at most plainSignificantDigits significant digits,
    // rounded half to even; exactly as written when it has no more.
    static std::string plainNumber(std::string_view text);

    // The decimal text in the locale's symbols and the chosen grouping, rounded half to even. An exponent form
    // keeps its exponent and has its mantissa rounded ("1.2676506002e+30"); texts that are not decimals come back
    // unchanged.
    std::string formatNumber(std::string_view text, int maximumFractionDigits, int minimumFractionDigits) const;
    std::string formatDate(const EngineValue::Date& date) const;

    // Characters after the first "." (of the mantissa, in an exponent form); 0 without one.
    static int fractionDigits(std::string_view text);

    bool operator==(const ResultFormatter& other) const
    {
        return m_locale == other.m_locale && m_timeZone == other.m_timeZone && m_grouping == other.m_grouping
            && m_decimals == other.m_decimals;
    }

private:
    enum class Notation { Plain, Exponent };
    struct Cache;

    std::string m_locale;
    std::string m_timeZone;
    Grouping m_grouping;
    std::optional<int> m_decimals;
    std::shared_ptr<Cache> m_cache;
};
