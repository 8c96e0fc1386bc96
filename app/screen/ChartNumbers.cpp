/*
 * Turns chart values into locale text through three ICU formatters that are set up once and then
 * only read.
 */
#include "screen/ChartNumbers.h"

#include <unicode/locid.h>

using namespace icu::number;

namespace {

QString written(const LocalizedNumberFormatter& formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    // ICU calls do nothing once the status holds a failure, so this one check covers both
    // formatting and conversion; the fallback ignores the locale.
    if (U_FAILURE(status))
        return QString::number(value);
    // Both sides hold UTF-16, and the length is passed because the buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

// The percent unit adds just the sign, so the scale does the multiplying: 0.727 becomes 72.7, then
// 73%.
ChartNumbers::ChartNumbers(const std::string& locale)
    : m_whole(NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                  .precision(Precision::integer())
                  .roundingMode(UNUM_ROUND_HALFEVEN))
    , m_percent(NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                    .unit(icu::NoUnit::percent())
                    .scale(Scale::powerOfTen(2))
                    .precision(Precision::integer()))
    , m_compact(NumberFormatter::withLocale(icu::Locale(locale.c_str())).notation(Notation::compactShort()))
{
}

const ChartNumbers& ChartNumbers::current()
{
    static const ChartNumbers numbers(icu::Locale::getDefault().getName());
    return numbers;
}

QString ChartNumbers::whole(double value) const
{
    return written(m_whole, value);
}

QString ChartNumbers::percent(double share) const
{
    return written(m_percent, share);
}

QString ChartNumbers::compact(double value) const
{
    return written(m_compact, value);
}
