/*
 * Reads JSON number text into a sign, a string of digits and a power of ten, and writes or
 * compares such values without floating point. Parsing gathers the digits, rounds them, checks the
 * range and finally normalises. Equality and ordering both rely on that last step, because they
 * look at the stored digits directly.
 */
#include "CalcCore/base/Decimal.h"

#include <algorithm>

Decimal Decimal::fromInteger(long long value)
{
    // A long long has at most 19 digits, well within the limits of parse, so there is always a
    // value to dereference.
    return *parse(std::to_string(value));
}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    size_t pos = 0;
    auto isDigit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    Decimal result;
    if (pos < text.size() && text[pos] == '-') {
        result.m_negative = true;
        ++pos;
    }
    if (!isDigit(pos))
        return std::nullopt;
    std::string digits;
    long long exponent = 0;
    while (isDigit(pos))
        digits += text[pos++];
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (!isDigit(pos))
            return std::nullopt;
        while (isDigit(pos)) {
            digits += text[pos++];
            // Each fraction digit lowers the exponent: "12.5" becomes the digits "125" with
            // exponent -1.
            --exponent;
        }
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            negativeExponent = text[pos++] == '-';
        if (!isDigit(pos))
            return std::nullopt;
        long long written = 0;
        while (isDigit(pos)) {
            // Anything this long is out of range anyway; stop growing before overflow.
            if (written < 1'000'000'000)
                written = written * 10 + (text[pos] - '0');
            ++pos;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (pos != text.size())
        return std::nullopt;

    size_t firstNonZero = digits.find_first_not_of('0');
    // Returns a fresh zero, dropping sign and exponent, so "-0" and "0e999" both equal plain zero
    // and the range check does not apply.
    if (firstNonZero == std::string::npos)
        return Decimal {};
    // Leading zeros must go before the digits are counted, or "0.001" would spend places on them;
    // it becomes "1" with exponent -3.
    digits.erase(0, firstNonZero);
    if (digits.size() > size_t(maxDigits)) {
        // Round half-even to the kept digits.
        size_t dropped = digits.size() - maxDigits;
        char first = digits[maxDigits];
        bool restNonZero = digits.find_first_not_of('0', maxDigits + 1) != std::string::npos;
        digits.resize(maxDigits);
        exponent += static_cast<long long>(dropped);
        // An exact tie goes to the even digit: a kept 2 followed by 5 stays 2, a kept 3 followed
        // by 5 becomes 4, and 2 followed by 51 becomes 3.
        bool roundUp = first > '5' || (first == '5' && (restNonZero || (digits.back() - '0') % 2 == 1));
        if (roundUp) {
            int i = maxDigits - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            // All kept digits were nines and are now zeros. A leading 1 replaces one zero and the
            // exponent grows by one, which keeps the count at maxDigits.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[i];
            }
        }
    }
    result.m_digits = std::move(digits);
    // The exponent of the leading digit decides whether the value is representable.
    long long leading = exponent + static_cast<long long>(result.m_digits.size()) - 1;
    // "1e127" passes and "1e128" does not. The lower bound applies to the last digit's exponent,
    // -127 - 38 = -165. Checking here, before the cast, keeps a huge written exponent from being
    // cut down to an int.
    if (leading > maxExponent || exponent < -maxExponent - maxDigits)
        return std::nullopt;
    result.m_exponent = static_cast<int>(exponent);
    result.normalise();
    return result;
}

// Moves trailing zeros into the exponent, so that "12300" and "123e2" are both stored as "123"
// with exponent 2.
void Decimal::normalise()
{
    size_t lastNonZero = m_digits.find_last_not_of('0');
    if (lastNonZero == std::string::npos) {
        m_digits.clear();
        m_exponent = 0;
        m_negative = false;
        return;
    }
    m_exponent += static_cast<int>(m_digits.size() - lastNonZero - 1);
    m_digits.resize(lastNonZero + 1);
}

std::string Decimal::toString() const
{
    if (isZero())
        return "0";
    std::string out = m_negative ? "-" : "";
    int length = static_cast<int>(m_digits.size());
    if (m_exponent >= 0) {
        out += m_digits;
        out.append(size_t(m_exponent), '0');
    } else if (-m_exponent < length) {
        out += m_digits.substr(0, size_t(length + m_exponent));
        out += '.';
        out += m_digits.substr(size_t(length + m_exponent));
    } else {
        out += "0.";
        // Zeros fill the gap between the point and the first digit: "123" with exponent -5 needs 5
        // - 3 = 2 of them, giving "0.00123".
        out.append(size_t(-m_exponent - length), '0');
        out += m_digits;
    }
    return out;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const
{
    if (sign() != other.sign())
        return sign() <=> other.sign();
    if (isZero())
        return std::strong_ordering::equal;
    // Compare magnitudes by the position of the leading digit, then digit by digit.
    long long leadingA = m_exponent + static_cast<long long>(m_digits.size());
    long long leadingB = other.m_exponent + static_cast<long long>(other.m_digits.size());
    std::strong_ordering magnitude = leadingA <=> leadingB;
    if (magnitude == std::strong_ordering::equal) {
        size_t n = std::max(m_digits.size(), other.m_digits.size());
        for (size_t i = 0; i < n && magnitude == std::strong_ordering::equal; ++i) {
            // The shorter number continues with zeros: 1.2 against 1.25 compares '0' with '5' and
            // comes out smaller.
            char a = i < m_digits.size() ? m_digits[i] : '0';
            char b = i < other.m_digits.size() ? other.m_digits[i] : '0';
            magnitude = a <=> b;
        }
    }
    // Comparing 0 with an ordering reverses it, since the negative number with the larger
    // magnitude is the smaller one.
    return m_negative ? 0 <=> magnitude : magnitude;
}
