#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

// An exact base-10 number: sign × digits × 10^exponent, kept normalised (no leading or trailing zeros in the
// digits) so that equal values compare equal. Holds at most 38 significant digits, like the decimal type the
// rate tables were designed around; longer inputs are rounded half-even.
class Decimal {
public:
    static constexpr int maxDigits = 38;
    // Values whose decimal exponent leaves this range are refused rather than expanded into huge texts.
    static constexpr int maxExponent = 127;

    Decimal() = default; // zero
    static Decimal fromInteger(long long value);
    // Reads JSON number syntax ("-12.5e3"); a leading "+" or a bare ".5" is refused.
    static std::optional<Decimal> parse(std::string_view text);

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    int sign() const { return isZero() ? 0 : (m_negative ? -1 : 1); }

    // Plain decimal notation without exponent: "0.00123", "12300", "-4.5". Valid JSON number text.
    std::string toString() const;

    bool operator==(const Decimal&) const = default;
    std::strong_ordering operator<=>(const Decimal& other) const;

private:
    void normalise();

    bool m_negative = false;
    std::string m_digits; // no leading or trailing zeros; empty for zero
    int m_exponent = 0;
};
