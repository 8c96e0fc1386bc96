#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A JSON value that keeps every number as the exact text it was written with, so amounts and rates never pass
// through floating point on their way in or out.
class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Members = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) { }
    JsonValue(bool value);
    JsonValue(const char* text);
    JsonValue(std::string text);
    JsonValue(Array items);
    JsonValue(Members members);

    // A number from its decimal text; the text must already be a valid JSON number.
    static JsonValue number(std::string text);
    static JsonValue number(long long value);

    // Parses a whole document (surrounding white space allowed). On failure returns nothing and, when asked,
    // a description of the first fault with its byte offset.
    static std::optional<JsonValue> parse(std::string_view text, std::string* error = nullptr);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool boolValue() const { return m_bool; }
    // The string's text, or a number's exact digits.
    const std::string& text() const { return m_text; }
    const Array& items() const { return m_items; }
    const Members& members() const { return m_members; }

    // The member of that name (the last one when a document repeats it), or null when absent.
    const JsonValue* find(std::string_view name) const;
    // The member, or null when absent or JSON null.
    const JsonValue* findPresent(std::string_view name) const;

    void append(JsonValue item);
    void set(std::string name, JsonValue value);

    // Compact text, numbers written with their stored digits.
    std::string dump() const;
    static std::string quote(std::string_view text);

    bool operator==(const JsonValue&) const = default;

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    std::string m_text;
    Array m_items;
    Members m_members;
};
