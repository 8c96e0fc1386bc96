#include "CalcCore/format/DecimalText.h"

#include <algorithm>

namespace DecimalText {

bool isPlain(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            sawDigit = true;
        else if (c == '.' && !sawPoint)
            sawPoint = true;
        else
            return false;
    }
    return sawDigit;
}

bool isExponentForm(std::string_view text)
{
    size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos || !isPlain(text.substr(0, e)))
        return false;
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
        exponent.remove_prefix(1);
    return !exponent.empty() && exponent.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string withSignificantDigits(std::string_view text, int digits)
{
    const bool exponentForm = isExponentForm(text);
    if (digits < 1 || (!exponentForm && !isPlain(text)))
        return std::string(text);
    const size_t e = exponentForm ? text.find_first_of("eE") : text.size();
    std::string_view mantissa = text.substr(0, e);
    std::string_view sign;
    if (mantissa[0] == '-' || mantissa[0] == '+') {
        sign = mantissa.substr(0, 1);
        mantissa.remove_prefix(1);
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::string figures(mantissa.substr(0, point));
    if (point < mantissa.size())
        figures.append(mantissa.substr(point + 1));
    // Zeros at the end hold places: a value within the digits is exact whatever zeros follow it ("100.50").
    const size_t first = figures.find_first_not_of('0');
    if (first == std::string::npos || figures.find_last_not_of('0') - first < size_t(digits))
        return std::string(text);

    // Keep the figures up to the last significant one, halves going to the even neighbour.
    const size_t kept = first + size_t(digits);
    const char next = figures[kept];
    const bool beyondHalf = figures.find_first_not_of('0', kept + 1) != std::string::npos;
    const bool roundUp = next > '5' || (next == '5' && (beyondHalf || (figures[kept - 1] - '0') % 2 == 1));
    figures.resize(kept);
    size_t integerDigits = point;
    if (roundUp) {
        size_t i = kept;
        while (i > 0 && figures[i - 1] == '9')
            figures[--i] = '0';
        if (i > 0) {
            ++figures[i - 1];
        } else {
            figures.insert(figures.begin(), '1');
            ++integerDigits;
        }
    }
    // Figures dropped from the whole part still hold their places.
    if (figures.size() < integerDigits)
        figures.append(integerDigits - figures.size(), '0');

    std::string whole = figures.substr(0, integerDigits);
    std::string fraction = figures.substr(integerDigits);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    long long exponent = 0;
    if (exponentForm) {
        std::string_view written = text.substr(e + 1);
        const bool negative = !written.empty() && written[0] == '-';
        if (!written.empty() && (written[0] == '-' || written[0] == '+'))
            written.remove_prefix(1);
        for (char c : written)
            exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
        if (negative)
            exponent = -exponent;
        // A carry out of the one leading figure ("9.99…e+30" to "10e+30") moves into the exponent.
        if (whole.size() > 1 && whole.find_first_not_of('0', 1) == std::string::npos && fraction.empty()) {
            exponent += static_cast<long long>(whole.size()) - 1;
            whole = "1";
        }
    }
    std::string out(sign);
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty())
        out += "." + fraction;
    if (exponentForm)
        out += std::string(1, text[e]) + (exponent < 0 ? "-" : "+")
            + std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
}

} // namespace DecimalText
