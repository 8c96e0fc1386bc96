#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

// Whether `test` holds for some code point of the UTF-8 text, each malformed sequence handed over as a negative value.
template <typename Test> bool anyCodePoint(std::string_view text, Test test)
{
    const char* bytes = text.data();
    const auto length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (test(c))
            return true;
    }
    return false;
}

} // namespace

namespace TextUtil {

icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view text)
{
    if (text.size() > size_t(INT32_MAX))
        return false;
    return !anyCodePoint(text, [](UChar32 c) { return c < 0; });
}

bool isHorizontalSpace(UChar32 c)
{
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

std::string_view trim(std::string_view text)
{
    const char* s = text.data();
    int32_t length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !isHorizontalSpace(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, start, previous, c);
        if (c < 0 || !isHorizontalSpace(c))
            break;
        end = previous;
    }
    return text.substr(size_t(start), size_t(end - start));
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    const char* s = text.data();
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t wordStart = -1;
    while (i < length) {
        int32_t here = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        bool space = c >= 0 && u_isUWhiteSpace(c);
        if (space) {
            if (wordStart >= 0)
                result.emplace_back(text.substr(size_t(wordStart), size_t(here - wordStart)));
            wordStart = -1;
        } else if (wordStart < 0) {
            wordStart = here;
        }
    }
    if (wordStart >= 0)
        result.emplace_back(text.substr(size_t(wordStart)));
    return result;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    result.push_back(text.substr(start));
    return result;
}

std::string_view codePart(std::string_view line)
{
    size_t comment = line.find("//");
    return comment == std::string_view::npos ? line : line.substr(0, comment);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
        out.append(text.substr(start, found - start)).append(to);
        start = found + from.size();
    }
    out.append(text.substr(start));
    return out;
}

namespace {

// The UTF-8 forms of the other line breaks, "\r\n" ahead of "\r" so that the pair counts as one.
const std::vector<std::string>& otherLineBreakForms()
{
    static const std::vector<std::string> forms = [] {
        std::vector<std::string> all {"\r\n"};
        for (char32_t c : otherLineBreaks)
            all.push_back(toUtf8(icu::UnicodeString(UChar32(c))));
        return all;
    }();
    return forms;
}

} // namespace

std::string withPlainLineBreaks(std::string_view text)
{
    static const std::string firstBytes = [] {
        std::string bytes;
        for (const std::string& form : otherLineBreakForms())
            bytes += form[0];
        return bytes;
    }();
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find_first_of(firstBytes); at != std::string_view::npos;
         at = text.find_first_of(firstBytes, at)) {
        const std::string_view rest = text.substr(at);
        const auto& forms = otherLineBreakForms();
        auto form = std::find_if(forms.begin(), forms.end(), [&](const std::string& f) { return rest.starts_with(f); });
        if (form == forms.end()) {
            ++at;
            continue;
        }
        out.append(text.substr(start, at - start)).append(1, '\n');
        at += form->size();
        start = at;
    }
    out.append(text.substr(start));
    return out;
}

bool hasNumberOrSign(std::string_view text, std::u32string_view signs)
{
    return anyCodePoint(text, [signs](UChar32 c) {
        return c >= 0
            && (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE || signs.find(char32_t(c)) != signs.npos);
    });
}

size_t characterCount(std::string_view text)
{
    // In ASCII the one cluster of two characters is CR LF; this spares a break iterator for most names.
    if (isAscii(text)) {
        size_t pairs = 0;
        for (size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2))
            ++pairs;
        return text.size() - pairs;
    }
    icu::UnicodeString unicode = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return size_t(unicode.countChar32());
    breaks->setText(unicode);
    size_t count = 0;
    for (int32_t boundary = breaks->next(); boundary != icu::BreakIterator::DONE; boundary = breaks->next())
        ++count;
    return count;
}

std::string lower(std::string_view text)
{
    return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

} // namespace TextUtil
