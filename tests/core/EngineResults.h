#pragma once

#include "CalcCore/engine/EngineValue.h"

#include <optional>
#include <ostream>
#include <string>

// Short forms of evaluator answers for test tables.
namespace EngineResults {

inline EngineResult number(std::string text)
{
    return EngineValue(EngineValue::Number {std::move(text)});
}

inline EngineResult quantity(std::string value, std::string unit, std::optional<std::string> currency = std::nullopt)
{
    return EngineValue(EngineValue::Quantity {std::move(value), std::move(unit), std::move(currency)});
}

inline EngineResult money(std::string value, const std::string& code)
{
    return quantity(std::move(value), code, code);
}

inline EngineResult text(std::string value)
{
    return EngineValue(EngineValue::Text {std::move(value)});
}

inline EngineResult date(double seconds, std::optional<std::string> zone, bool hasTime)
{
    return EngineValue(EngineValue::Date {instantFromSecondsSince1970(seconds), std::move(zone), hasTime});
}

inline EngineResult failure(std::string message)
{
    return EngineResult::failure(std::move(message));
}

// What a line past its budget shows: one that would take too long, or too much, and one nested past the stack.
inline const std::string tooLongMessage = "This line takes too long to calculate";
inline const std::string tooDeepMessage = "This line is nested too deeply to calculate";

} // namespace EngineResults

// Readable failures in test output.
inline void PrintTo(const EngineResult& result, std::ostream* out)
{
    if (auto failure = result.as<EngineResult::Failure>()) {
        *out << "failure \"" << failure->message << "\"";
        return;
    }
    if (result.as<EngineResult::Empty>()) {
        *out << "empty";
        return;
    }
    const EngineValue& value = *result.as<EngineValue>();
    if (auto number = value.as<EngineValue::Number>())
        *out << "number " << number->text;
    else if (auto quantity = value.as<EngineValue::Quantity>())
        *out << "quantity " << quantity->value << " [" << quantity->unit << "] currency "
             << quantity->currency.value_or("none");
    else if (auto text = value.as<EngineValue::Text>())
        *out << "text \"" << text->text << "\"";
    else if (auto date = value.as<EngineValue::Date>())
        *out << "date ms " << static_cast<long long>(secondsSince1970(date->instant) * 1000) << " zone "
             << date->zone.value_or("none") << (date->hasTime ? " with time" : " without time");
}
