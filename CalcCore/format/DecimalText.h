#pragma once

#include <string>
#include <string_view>

// Decimal numbers as the evaluator writes them: "-12.5", or very large and very small ones in an exponent form
// ("1.5e-7", "2.5e+30"). Worked on as text, digit by digit, so no digit is ever lost to binary floating point.
namespace DecimalText {

// An optional sign, digits with at most one ".", at least one digit.
bool isPlain(std::string_view text);
// A plain decimal, "e" or "E", an optional sign and digits.
bool isExponentForm(std::string_view text);

// The text rounded half to even to at most `digits` significant digits, the zeros that rounding leaves at the end
// of the fraction dropped ("0.999…9" of 64 digits gives "1"). A value exact within `digits`, and a text that is no
// decimal, comes back exactly as it came, zeros at its end included ("100.50").
std::string withSignificantDigits(std::string_view text, int digits);

} // namespace DecimalText
