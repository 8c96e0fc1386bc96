#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

// Small UTF-8 text helpers shared by the engine and the application.
namespace TextUtil {

// Malformed UTF-8 becomes U+FFFD.
icu::UnicodeString toUnicode(std::string_view text);
std::string toUtf8(const icu::UnicodeString& text);

bool isAscii(std::string_view text);
bool isValidUtf8(std::string_view text);

// The tab and every Unicode space separator (the space, the no-break space, the em space...).
bool isHorizontalSpace(UChar32 c);

// Removes horizontal white space (the tab and every Unicode space separator, such as the no-break space) from
// both ends; line breaks stay.
std::string_view trim(std::string_view text);

// Splits at every Unicode white-space character, dropping empty pieces.
std::vector<std::string> words(std::string_view text);

// The lines of a text split at every "\n" (nothing else breaks a line); n breaks give n + 1 lines.
std::vector<std::string_view> lines(std::string_view text);

// The text with every line break written "\n": "\r\n", a lone "\r", U+0085 NEXT LINE, U+2028 LINE SEPARATOR and
// U+2029 PARAGRAPH SEPARATOR. Text from files, the clipboard and other programs uses them all, and the editor breaks
// lines at each; a notebook's lines are split at "\n" alone, so text is brought to this form where it comes in.
std::string withPlainLineBreaks(std::string_view text);
// The characters that break a line besides "\n" ("\r" also as the first half of "\r\n").
inline constexpr std::array<char32_t, 4> otherLineBreaks {U'\r', U'\u0085', U'\u2028', U'\u2029'};

// The text before the first "//" (all of it when there is none).
std::string_view codePart(std::string_view line);

// The text with every occurrence of `from` replaced by `to`, left to right (unchanged for an empty `from`).
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Whether some character is a number of any script (digits, signs such as ½) or one of `signs`; malformed bytes
// are passed over.
bool hasNumberOrSign(std::string_view text, std::u32string_view signs);

// Number of user-perceived characters (grapheme clusters).
size_t characterCount(std::string_view text);

// Unicode lower case, the same in every locale. Malformed bytes come back as U+FFFD.
std::string lower(std::string_view text);

} // namespace TextUtil
