#pragma once

#include <QString>

#include <string>

#include <unicode/numberformatter.h>

// The numbers a chart writes, in one locale's digits and symbols. The formatters are built once per object, as
// hovering a chart formats on every pointer move.
class ChartNumbers {
public:
    // `locale` is an ICU locale name ("en_US", "de_DE").
    explicit ChartNumbers(const std::string& locale);

    // The process's own locale, made on first use.
    static const ChartNumbers& current();

    // Rounded to a whole number, half to even, grouped as the locale groups: "516,397".
    QString whole(double value) const;
    // A share of 1 as whole percents: 0.727 gives "73%".
    QString percent(double share) const;
    // The locale's short compact form, for axis labels: "500K", "1.2M".
    QString compact(double value) const;

private:
    icu::number::LocalizedNumberFormatter m_whole;
    icu::number::LocalizedNumberFormatter m_percent;
    icu::number::LocalizedNumberFormatter m_compact;
};
