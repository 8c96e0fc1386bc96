/*
 * Reads JSON text into a JsonValue tree, looks members up, edits the tree and writes it back as
 * compact JSON. JsonValue::parse runs one Parser over the text: document() descends through
 * parseValue, which picks a routine by the first character, and on success each routine leaves
 * m_pos just past what it read. A failure travels up as nullopt with its message held in m_error,
 * so no partial tree reaches the caller. Numbers stay as text from parsing to dump(), which keeps
 * their digits exact.
 */
#include "CalcCore/Json.h"

#include <cstdint>

namespace {

// Deep enough for any document the system reads; bounded so a hostile document cannot exhaust the stack.
constexpr int maxNestingDepth = 256;

// One parser reads one document, since m_pos and m_error are not reset. m_text is only a view, so
// the text must outlive the parser, while the strings placed in the values are copies.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    // The whole text must be one value with optional white space around it. Empty text fails with
    // "Unexpected end of text at byte 0"; "1 2" reads the 1, then fails at byte 2.
    std::optional<JsonValue> document()
    {
        skipSpace();
        auto value = parseValue(0);
        if (!value)
            return std::nullopt;
        skipSpace();
        if (m_pos != m_text.size())
            return fail("Unexpected text after the document");
        return value;
    }

    const std::string& error() const { return m_error; }

private:
    // Returning nullopt_t lets routines with different optional types write "return fail(...)".
    // The first message wins, so a later call on the way out cannot hide where the trouble began;
    // the offset counts bytes from 0.
    std::nullopt_t fail(const char* what)
    {
        if (m_error.empty())
            m_error = std::string(what) + " at byte " + std::to_string(m_pos);
        return std::nullopt;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    // Moves m_pos only on a full match. substr stops at the end of the text, so a cut-off "tru"
    // compares unequal. What follows the word is not looked at: "trueX" yields true, and the
    // caller then rejects the X.
    bool consume(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // White space must already be skipped. The depth is the number of containers around the value:
    // 0 for the root, up to 256 accepted, and a value inside 257 containers is refused before the
    // recursion goes further.
    std::optional<JsonValue> parseValue(int depth)
    {
        if (depth > maxNestingDepth)
            return fail("Too deeply nested");
        if (m_pos >= m_text.size())
            return fail("Unexpected end of text");
        char c = m_text[m_pos];
        switch (c) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"': {
            auto text = parseString();
            if (!text)
                return std::nullopt;
            return JsonValue(std::move(*text));
        }
        case 't':
            if (consume("true"))
                return JsonValue(true);
            break;
        case 'f':
            if (consume("false"))
                return JsonValue(false);
            break;
        case 'n':
            if (consume("null"))
                return JsonValue(nullptr);
            break;
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return parseNumber();
        }
        // A 't', 'f' or 'n' that begins no literal also ends up here, with m_pos still on that
        // letter.
        return fail("Unexpected character");
    }

    // Starts with m_pos on the '{'. Members keep their source order, and repeated names are all
    // stored; find() settles which one counts.
    std::optional<JsonValue> parseObject(int depth)
    {
        ++m_pos;
        JsonValue::Members members;
        skipSpace();
        // The empty object is accepted only here, before the loop. After a comma the loop insists
        // on another name, so {"a":1,} fails with "Expected a member name".
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return JsonValue(std::move(members));
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                return fail("Expected a member name");
            auto name = parseString();
            if (!name)
                return std::nullopt;
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                return fail("Expected ':'");
            ++m_pos;
            skipSpace();
            auto value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            members.emplace_back(std::move(*name), std::move(*value));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return JsonValue(std::move(members));
            }
            return fail("Expected ',' or '}'");
        }
    }

    std::optional<JsonValue> parseArray(int depth)
    {
        ++m_pos;
        JsonValue::Array items;
        skipSpace();
        // As with objects, a closing bracket straight after a comma is refused: in "[1,]"
        // parseValue meets the ']' and reports "Unexpected character at byte 3".
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return JsonValue(std::move(items));
        }
        for (;;) {
            skipSpace();
            auto value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            items.push_back(std::move(*value));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return JsonValue(std::move(items));
            }
            return fail("Expected ',' or ']'");
        }
    }

    bool digitAt(size_t pos) const { return pos < m_text.size() && m_text[pos] >= '0' && m_text[pos] <= '9'; }

    // Checks the number by moving m_pos over it, then keeps the slice unconverted. "1.10"
    // therefore keeps its last zero, and a long number is not rounded.
    std::optional<JsonValue> parseNumber()
    {
        size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        if (!digitAt(m_pos))
            return fail("Invalid number");
        // A leading zero is the whole integer part: "012" gives the number 0 and leaves "12" for
        // the caller to reject. The digitAt check above also proves that this index is in range.
        if (m_text[m_pos] == '0') {
            ++m_pos;
        } else {
            while (digitAt(m_pos))
                ++m_pos;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            // A point needs a digit after it, and so does an exponent after its optional sign:
            // "1." and "1e+" both fail.
            if (!digitAt(m_pos))
                return fail("Invalid number");
            while (digitAt(m_pos))
                ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (!digitAt(m_pos))
                return fail("Invalid number");
            while (digitAt(m_pos))
                ++m_pos;
        }
        return JsonValue::number(std::string(m_text.substr(start, m_pos - start)));
    }

    // Picks one to four bytes by the size of cp and puts six bits in each byte after the first.
    // For U+00E9, 0xE9 >> 6 is 3, giving C3, and 0xE9 & 0x3F is 0x29, giving A9. Surrogates and
    // values above 0x10FFFF are not checked, so the caller must not pass them.
    static void appendUtf8(std::string& out, uint32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Builds the value four bits at a time: "00e9" gives 0xE9. With fewer than four bytes left
    // nothing is consumed, but after a bad digit m_pos is already past it, so a caller that wants
    // to read the text again must restore the position.
    std::optional<uint32_t> hex4()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= uint32_t(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }

    // Length of the well-formed UTF-8 sequence at m_pos, or 0.
    size_t utf8SequenceLength() const
    {
        auto byte = [&](size_t i) { return static_cast<unsigned char>(m_text[m_pos + i]); };
        unsigned char lead = byte(0);
        size_t length;
        uint32_t cp;
        // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms
        // of ASCII.
        if (lead < 0xC2)
            return 0;
        if (lead < 0xE0) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead < 0xF0) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead < 0xF5) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return 0;
        }
        // Has to come before the loop, which reads all of these bytes without checking the end of
        // the text.
        if (m_pos + length > m_text.size())
            return 0;
        // Each further byte adds six bits. For E2 82 AC, cp starts at 2, becomes 0x82 and then
        // 0x20AC.
        for (size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return 0;
            cp = (cp << 6) | (byte(i) & 0x3F);
        }
        // Rejects overlong forms, encoded surrogates and values past the last code point. Two-byte
        // sequences need no such test, because a lead of at least 0xC2 already gives 0x80 or more.
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return 0;
        return length;
    }

    // Goes from the opening quote to just past the closing one and serves both member names and
    // values. Raw sequences are checked and escapes are encoded by appendUtf8, so the result is
    // well-formed UTF-8.
    std::optional<std::string> parseString()
    {
        ++m_pos;
        std::string out;
        for (;;) {
            if (m_pos >= m_text.size())
                return fail("Unterminated string");
            unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                ++m_pos;
                return out;
            }
            // A raw line break or tab inside a string is an error; it has to be written as an
            // escape.
            if (c < 0x20)
                return fail("Control character in string");
            if (c >= 0x80) {
                size_t length = utf8SequenceLength();
                if (length == 0)
                    return fail("Invalid UTF-8");
                out.append(m_text.substr(m_pos, length));
                m_pos += length;
                continue;
            }
            if (c != '\\') {
                out += char(c);
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (m_pos >= m_text.size())
                return fail("Unterminated string");
            char escape = m_text[m_pos++];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto unit = hex4();
                if (!unit)
                    return fail("Invalid \\u escape");
                uint32_t cp = *unit;
                if (cp >= 0xD800 && cp <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
                    size_t save = m_pos;
                    m_pos += 2;
                    auto low = hex4();
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                    else
                        m_pos = save;
                }
                // A lone surrogate cannot be written as UTF-8: keep its place with the replacement character.
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    cp = 0xFFFD;
                appendUtf8(out, cp);
                break;
            }
            default:
                return fail("Invalid escape");
            }
        }
    }

    std::string_view m_text;
    // Never passes m_text.size(). The substr calls rely on that, since substr throws when its
    // start lies beyond the end.
    size_t m_pos = 0;
    std::string m_error;
};

} // namespace

JsonValue::JsonValue(bool value)
    : m_type(Type::Bool)
    , m_bool(value)
{
}

// Without this overload a string literal would pick the bool constructor, because a pointer
// converts to bool before it converts to std::string. The text must not be null.
JsonValue::JsonValue(const char* text)
    : m_type(Type::String)
    , m_text(text)
{
}

JsonValue::JsonValue(std::string text)
    : m_type(Type::String)
    , m_text(std::move(text))
{
}

JsonValue::JsonValue(Array items)
    : m_type(Type::Array)
    , m_items(std::move(items))
{
}

JsonValue::JsonValue(Members members)
    : m_type(Type::Object)
    , m_members(std::move(members))
{
}

// The text is not checked, and dumpTo writes it out unquoted, so the caller must pass a valid JSON
// number.
JsonValue JsonValue::number(std::string text)
{
    JsonValue value;
    value.m_type = Type::Number;
    value.m_text = std::move(text);
    return value;
}

JsonValue JsonValue::number(long long value)
{
    return number(std::to_string(value));
}

// The error string is written only on failure and keeps its old content on success; pass null to
// ignore the message.
std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error)
{
    Parser parser(text);
    auto value = parser.document();
    if (!value && error)
        *error = parser.error();
    return value;
}

// Searches from the back, so the last of several equal names wins: in {"a":1,"a":2}, "a" is 2. A
// value that is not an object has no members and gives null. The pointer refers into this value,
// so it must not be used after the value is changed or destroyed.
const JsonValue* JsonValue::find(std::string_view name) const
{
    if (m_type != Type::Object)
        return nullptr;
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        if (it->first == name)
            return &it->second;
    }
    return nullptr;
}

// Treats an explicit null like a missing member: for {"a":null}, find("a") gives a pointer but
// this gives nullptr.
const JsonValue* JsonValue::findPresent(std::string_view name) const
{
    const JsonValue* value = find(name);
    return value && !value->isNull() ? value : nullptr;
}

// Anything other than an array is first replaced by an empty one, which drops its old content. The
// item is taken by value, so a value can be appended to itself.
void JsonValue::append(JsonValue item)
{
    if (m_type != Type::Array) {
        *this = JsonValue(Array {});
    }
    m_items.push_back(std::move(item));
}

void JsonValue::set(std::string name, JsonValue value)
{
    // A value of another type loses its content here and becomes an empty object.
    if (m_type != Type::Object)
        *this = JsonValue(Members {});
    for (auto& member : m_members) {
        if (member.first == name) {
            member.second = std::move(value);
            return;
        }
    }
    // New names go to the end, so dump() writes them in the order they were added.
    m_members.emplace_back(std::move(name), std::move(value));
}

std::string JsonValue::quote(std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // The unsigned copy matters where char is signed: bytes of 0x80 and above would otherwise
        // be negative and pass the test for control characters below.
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hexDigits[u >> 4];
                out += hexDigits[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonValue::dump() const
{
    std::string out;
    dumpTo(out);
    return out;
}

// Appends to one shared string through the whole recursion, so nested values need no temporary
// document strings. No white space is written, and members appear in stored order.
void JsonValue::dumpTo(std::string& out) const
{
    switch (m_type) {
    case Type::Null:
        out += "null";
        break;
    case Type::Bool:
        out += m_bool ? "true" : "false";
        break;
    case Type::Number:
        out += m_text;
        break;
    case Type::String:
        out += quote(m_text);
        break;
    case Type::Array: {
        out += '[';
        bool first = true;
        for (const auto& item : m_items) {
            if (!first)
                out += ',';
            first = false;
            item.dumpTo(out);
        }
        out += ']';
        break;
    }
    case Type::Object: {
        out += '{';
        bool first = true;
        for (const auto& [name, value] : m_members) {
            if (!first)
                out += ',';
            first = false;
            out += quote(name);
            out += ':';
            value.dumpTo(out);
        }
        out += '}';
        break;
    }
    }
}
