#include "screen/NumberScrub.h"

#include "CalcCore/text/RegexUtil.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/regex.h>

namespace NumberScrub {

namespace {

// Digits with commas and an optional decimal part, not glued to a word, a point, a comma or a colon, not the
// second number of a range, and not a clock time or a day before a month name.
constexpr std::u16string_view numberPattern
    = uR"re((?<![\w.,:]|\d-)\d[\d,]*(?:\.\d+)?(?![\w:.,]|-\d|\s*(?:am|pm)\b|(?:st|nd|rd|th)?\s+(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\b))re";
static_assert(numberPattern.size() == 143);

// A month name (and maybe its day) right before a number: the number is a day or a year.
constexpr std::u16string_view monthBeforePattern
    = uR"re(\b(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?(?:\s+\d{1,2},?)?\s+$)re";
static_assert(monthBeforePattern.size() == 83);

const icu::RegexPattern* numberRegex()
{
    static const auto pattern = RegexUtil::compile(numberPattern, UREGEX_CASE_INSENSITIVE);
    return pattern.get();
}

const icu::RegexPattern* monthBeforeRegex()
{
    static const auto pattern = RegexUtil::compile(monthBeforePattern, UREGEX_CASE_INSENSITIVE);
    return pattern.get();
}

// The leftmost position where a month name, its day and the white space before `end` could begin: every
// character such a match can hold is white space, a digit, a comma, a point or a letter, in that order backwards.
qsizetype earliestMonthBefore(const QString& line, qsizetype end)
{
    qsizetype i = end;
    auto skip = [&](auto belongs, qsizetype atMost) {
        for (qsizetype count = 0; count < atMost && i > 0 && belongs(line[i - 1]); ++count)
            --i;
    };
    auto isSpace = [](QChar c) { return c.isSpace(); };
    skip(isSpace, end);
    skip([](QChar c) { return c == u','; }, 1);
    skip([](QChar c) { return c.isDigit(); }, 2);
    skip(isSpace, end);
    skip([](QChar c) { return c == u'.'; }, 1);
    skip([](QChar c) { return c.isLetter(); }, end);
    return i;
}

bool isHeading(const QString& line)
{
    auto first = std::find_if(line.begin(), line.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
    return first != line.end() && *first == u'#';
}

// Whole numbers as ASCII digit strings, of any length.
std::string withoutLeadingZeros(const std::string& digits)
{
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

std::string add(const std::string& a, const std::string& b)
{
    std::string sum;
    int carry = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int digit = carry;
        if (i < a.size())
            digit += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            digit += b[b.size() - 1 - i] - '0';
        sum.push_back(char('0' + digit % 10));
        carry = digit / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return withoutLeadingZeros(sum);
}

// a − b, or zero when b is larger: a scrubbed number never goes below zero.
std::string subtractOrZero(const std::string& minuend, const std::string& subtrahend)
{
    std::string a = withoutLeadingZeros(minuend);
    std::string b = withoutLeadingZeros(subtrahend);
    if (a.size() < b.size() || (a.size() == b.size() && a < b))
        return "0";
    std::string difference;
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int digit = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = digit < 0;
        difference.push_back(char('0' + (digit + 10) % 10));
    }
    std::reverse(difference.begin(), difference.end());
    return withoutLeadingZeros(difference);
}

bool isAsciiDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Lakh grouping (1,00,000) is recognised by a pair of digits between two commas.
bool hasTwoDigitGroup(const QString& number)
{
    for (qsizetype i = 0; i + 3 < number.size(); ++i) {
        if (number[i] == u',' && number[i + 1].isDigit() && number[i + 2].isDigit() && number[i + 3] == u',')
            return true;
    }
    return false;
}

QString grouped(const std::string& wholeDigits, int secondaryGroupSize)
{
    constexpr int primaryGroupSize = 3;
    QString result;
    int sinceSeparator = 0;
    int groupSize = primaryGroupSize;
    for (auto digit = wholeDigits.rbegin(); digit != wholeDigits.rend(); ++digit) {
        if (sinceSeparator == groupSize) {
            result.prepend(u',');
            sinceSeparator = 0;
            groupSize = secondaryGroupSize;
        }
        result.prepend(QChar(*digit));
        ++sinceSeparator;
    }
    return result;
}

} // namespace

QList<Range> scrubRanges(const QString& line)
{
    if (isHeading(line) || line.size() > INT32_MAX)
        return {};
    qsizetype comment = line.indexOf(u"//");
    qsizetype searchedLength = comment < 0 ? line.size() : comment;
    // Both views alias the line's own UTF-16 buffer, so ICU's offsets are QString offsets.
    const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(line.utf16()), int32_t(line.size()));
    const icu::UnicodeString searched(false, reinterpret_cast<const UChar*>(line.utf16()), int32_t(searchedLength));
    auto numbers = RegexUtil::matcher(*numberRegex(), searched);
    auto monthBefore = RegexUtil::matcher(*monthBeforeRegex(), text);
    if (!numbers || !monthBefore)
        return {};
    monthBefore->useTransparentBounds(true); // "\b" must see the character before the searched region

    QList<Range> ranges;
    UErrorCode status = U_ZERO_ERROR;
    while (numbers->find(status) && U_SUCCESS(status)) {
        int32_t start = numbers->start(status);
        int32_t end = numbers->end(status);
        // The month pattern's "$" anchors at the number's start: "Dec 25, 2024" holds a date, not two amounts.
        // Its search starts where such a match could begin at the earliest, so long lines stay linear.
        UErrorCode monthStatus = U_ZERO_ERROR;
        monthBefore->region(earliestMonthBefore(line, start), start, monthStatus);
        bool afterMonth = monthBefore->find(monthStatus);
        if (U_FAILURE(monthStatus))
            continue; // out of time: leave the number alone rather than guess
        if (!afterMonth)
            ranges.append({start, end - start});
    }
    // A line that ran out of time offers nothing rather than a partial guess.
    return U_SUCCESS(status) ? ranges : QList<Range>();
}

QString scrubbed(const QString& number, qint64 steps)
{
    QString plain = number;
    plain.remove(u',');
    qsizetype point = plain.indexOf(u'.');
    QStringView whole = point < 0 ? QStringView(plain) : QStringView(plain).first(point);
    QStringView fraction = point < 0 ? QStringView() : QStringView(plain).sliced(point + 1);
    if (!isAsciiDigits(whole) || (point >= 0 && !isAsciiDigits(fraction)))
        return number;

    // A whole number of n digits steps by 10^(n-2), at least 1 (hundreds for 1200); a decimal by its last place.
    qsizetype decimals = fraction.size();
    qsizetype stepExponent = decimals > 0 ? 0 : std::max<qsizetype>(0, whole.size() - 2);
    quint64 stepCount = steps < 0 ? quint64(0) - quint64(steps) : quint64(steps);
    std::string delta = std::to_string(stepCount) + std::string(size_t(stepExponent), '0');

    // Exact arithmetic on the value counted in units of its last decimal place.
    std::string units = whole.toLatin1().toStdString() + fraction.toLatin1().toStdString();
    units = steps >= 0 ? add(units, delta) : subtractOrZero(units, delta);
    if (units.size() <= size_t(decimals))
        units.insert(0, size_t(decimals) + 1 - units.size(), '0');
    std::string newWhole = units.substr(0, units.size() - size_t(decimals));
    QString result
        = number.contains(u',') ? grouped(newWhole, hasTwoDigitGroup(number) ? 2 : 3) : QString::fromLatin1(newWhole);
    if (decimals > 0)
        result += u'.' + QString::fromLatin1(units.substr(newWhole.size()));
    return result;
}

} // namespace NumberScrub
