/*
 * Converts between JSON text and JsonValue trees on top of RapidJSON. Parsing first replaces lone
 * surrogate escapes, then lets the reader send events to a builder that assembles the tree on a
 * stack of open containers. Writing walks the tree recursively into a RapidJSON writer. Numbers
 * travel as text in both directions, so their digits are not changed.
 */
#include "CalcCore/base/Json.h"

#include <charconv>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// Deep enough for any document the system reads; bounded so a hostile document cannot exhaust memory.
constexpr size_t maxNestingDepth = 256;

// Numbers arrive as their text, never as double; the reader keeps no call stack per level and checks UTF-8.
constexpr unsigned parseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag
    | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag;

// Builds a JsonValue from the reader's events, keeping repeated members so that callers can refuse them.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    bool Null() { return add(JsonValue(nullptr)); }
    bool Bool(bool value) { return add(JsonValue(value)); }
    // Called for numbers because the parse flags ask for them as strings. The text is copied, so
    // the reader's flag about the buffer's lifetime can be ignored.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        return add(JsonValue::number({text, length}));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return add(JsonValue(std::string(text, length)));
    }
    // The name waits in the open object until its value is complete and add pairs the two.
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_open.back().key.assign(text, length);
        return true;
    }
    bool StartObject() { return open(true); }
    bool StartArray() { return open(false); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    bool tooDeep() const { return m_tooDeep; }
    JsonValue& root() { return m_root; }

private:
    // A container whose end has not been read yet. Only items or members gets filled, depending on
    // isObject, and key holds the name of the member being read.
    struct Open {
        bool isObject;
        JsonValue::Array items;
        JsonValue::Members members;
        std::string key;
    };

    // Puts a finished value where it belongs: in the innermost open container, or at the root when
    // none is open. Moving the key out is fine because the reader reports a new key before the
    // next member's value.
    bool add(JsonValue value)
    {
        if (m_open.empty())
            m_root = std::move(value);
        else if (Open& top = m_open.back(); top.isObject)
            top.members.emplace_back(std::move(top.key), std::move(value));
        else
            top.items.push_back(std::move(value));
        return true;
    }

    bool open(bool isObject)
    {
        // 256 containers may be open at once and the next one is refused. Returning false stops
        // the reader, so the flag stays set for parse to see.
        m_tooDeep = m_open.size() >= maxNestingDepth;
        if (!m_tooDeep)
            m_open.push_back({isObject, {}, {}, {}});
        return !m_tooDeep;
    }

    bool close()
    {
        // The container must leave the stack before add runs, so that it lands in its parent and
        // not in itself.
        Open top = std::move(m_open.back());
        m_open.pop_back();
        return add(top.isObject ? JsonValue(std::move(top.members)) : JsonValue(std::move(top.items)));
    }

    std::vector<Open> m_open;
    JsonValue m_root;
    bool m_tooDeep = false;
};

// The code unit of a "\\uXXXX" escape starting at `at`, if there is one.
std::optional<unsigned> escapedUnit(std::string_view text, size_t at)
{
    // substr throws when the offset lies past the end. The caller's second lookup, at + 6, follows
    // a complete escape, so it is at most the size.
    if (text.substr(at, 2) != "\\u" || at + 6 > text.size())
        return std::nullopt;
    unsigned unit = 0;
    const char* end = text.data() + at + 6;
    auto result = std::from_chars(text.data() + at + 2, end, unit, 16);
    return result.ec == std::errc() && result.ptr == end ? std::optional(unit) : std::nullopt;
}

// JavaScript strings may hold a lone surrogate, which the reader refuses or would write as ill-formed UTF-8: keep
// its place with the replacement character instead. The escape has the same length, so offsets stay true.
std::string withLoneSurrogatesReplaced(std::string_view text)
{
    std::string out(text);
    for (size_t at = out.find('\\'); at != std::string::npos; at = out.find('\\', at + 2)) {
        auto unit = escapedUnit(out, at);
        if (!unit || *unit < 0xD800 || *unit > 0xDFFF)
            continue;
        auto low = escapedUnit(out, at + 6);
        // A high half directly followed by a low half is a valid pair. Moving on to the low half
        // keeps the loop from then judging it as a lone one.
        if (*unit <= 0xDBFF && low && *low >= 0xDC00 && *low <= 0xDFFF) {
            at += 6;
            continue;
        }
        // Only the four hex digits change, and the next round checks the following escape afresh,
        // so two high halves in a row are both replaced.
        out.replace(at + 2, 4, "fffd");
    }
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <typename Writer> void writeValue(Writer& writer, const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        writer.Null();
        break;
    case JsonValue::Type::Bool:
        writer.Bool(value.boolValue());
        break;
    case JsonValue::Type::Number:
        // RawValue writes the stored digits as they are, without checking them, which is why a
        // number's text must already be valid JSON.
        writer.RawValue(value.text().data(), value.text().size(), rapidjson::kNumberType);
        break;
    case JsonValue::Type::String:
        writer.String(value.text().data(), rapidjson::SizeType(value.text().size()));
        break;
    case JsonValue::Type::Array:
        writer.StartArray();
        for (const auto& item : value.items())
            writeValue(writer, item);
        writer.EndArray();
        break;
    case JsonValue::Type::Object:
        writer.StartObject();
        // Members go out in stored order, repeated names included.
        for (const auto& [name, member] : value.members()) {
            writer.Key(name.data(), rapidjson::SizeType(name.size()));
            writeValue(writer, member);
        }
        writer.EndObject();
        break;
    }
}

} // namespace

JsonValue::JsonValue(bool value)
    : m_type(Type::Bool)
    , m_bool(value)
{
}

// Without this overload a string literal would become a Bool, since the built-in conversion from
// pointer to bool is preferred over building a std::string.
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

JsonValue JsonValue::number(std::string text)
{
    // Starts from a null value and sets the type by hand, because the constructor taking a string
    // would make it a String.
    JsonValue value;
    value.m_type = Type::Number;
    value.m_text = std::move(text);
    return value;
}

JsonValue JsonValue::number(long long value)
{
    return number(std::to_string(value));
}

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error)
{
    auto fail = [&](std::string what, size_t offset) -> std::optional<JsonValue> {
        if (error) {
            // RapidJSON's messages end in a full stop, which has to go before the offset is added.
            if (what.ends_with('.'))
                what.pop_back();
            *error = what + " at byte " + std::to_string(offset);
        }
        return std::nullopt;
    };
    // The stream reads straight from this string, so it must live until parsing is done.
    std::string source = withLoneSurrogatesReplaced(text);
    rapidjson::MemoryStream stream(source.data(), source.size());
    rapidjson::Reader reader;
    Builder builder;
    rapidjson::ParseResult result = reader.Parse<parseFlags>(stream, builder);
    // Asked before the general error: refusing a container also ends the parse with an error,
    // whose message would only say that parsing was terminated.
    if (builder.tooDeep())
        return fail("Too deeply nested", result.Offset());
    if (result.IsError())
        return fail(rapidjson::GetParseError_En(result.Code()), result.Offset());
    // Read to the end ourselves: the stream would take a NUL byte for the end of the text.
    size_t end = stream.Tell();
    while (end < source.size() && isSpace(source[end]))
        ++end;
    // For "{} x" the reader stops at 2, the space is skipped, and the fault is reported at byte 3.
    if (end != source.size())
        return fail("Unexpected text after the document", end);
    return std::move(builder.root());
}

// The pointer leads into this value's own members, so adding a member or replacing the value can
// leave it dangling.
const JsonValue* JsonValue::find(std::string_view name) const
{
    if (m_type != Type::Object)
        return nullptr;
    // Searches from the back because parse keeps repeated members and the last one counts.
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        if (it->first == name)
            return &it->second;
    }
    return nullptr;
}

const JsonValue* JsonValue::findPresent(std::string_view name) const
{
    const JsonValue* value = find(name);
    return value && !value->isNull() ? value : nullptr;
}

void JsonValue::append(JsonValue item)
{
    // Any other kind of value, null included, is discarded and becomes an empty array, so a
    // default-constructed value can be appended to directly.
    if (m_type != Type::Array) {
        *this = JsonValue(Array {});
    }
    m_items.push_back(std::move(item));
}

// A value that is not an object is first replaced by an empty one. An existing name keeps its
// position and gets the new value; a new name goes to the end.
void JsonValue::set(std::string name, JsonValue value)
{
    if (m_type != Type::Object)
        *this = JsonValue(Members {});
    for (auto& member : m_members) {
        if (member.first == name) {
            member.second = std::move(value);
            return;
        }
    }
    m_members.emplace_back(std::move(name), std::move(value));
}

std::string JsonValue::quote(std::string_view text)
{
    // Goes through a String value so that the writer adds the quotes and escapes exactly as dump
    // does.
    return JsonValue(std::string(text)).dump();
}

std::string JsonValue::dump() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writeValue(writer, *this);
    return {buffer.GetString(), buffer.GetSize()};
}
