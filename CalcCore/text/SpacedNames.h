#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

class NameMatcher;

// The multi-word names of one notebook ("monthly rent") and the rewriting of them into single identifiers
// ("monthly_rent").
class SpacedNames {
public:
    // No names and no pattern.
    SpacedNames() = default;
    // Collects the names assigned by the notebook's lines.
    explicit SpacedNames(const std::vector<std::string>& lines);
    // The names of a display map as `collect` gives it.
    static SpacedNames fromDisplay(std::map<std::string, std::string> display);

    // The display map of the names that the lines assign, without building their pattern.
    static std::map<std::string, std::string> collect(const std::vector<std::string_view>& lines);
    // The multi-word name that a line assigns, as typed; nothing when it assigns none.
    static std::optional<std::string> assignedName(std::string_view line);

    // A name's key (its words lower-cased, joined by "_") to the name as first typed.
    const std::map<std::string, std::string>& display() const { return m_display; }
    bool hasPattern() const { return m_pattern != nullptr; }
    const std::string& patternText() const { return m_patternText; }

    // The text with every multi-word name replaced by its key.
    std::string apply(std::string_view text) const;

    // The key of a name: its words lower-cased and joined by "_".
    static std::string key(std::string_view name);

    bool operator==(const SpacedNames& other) const
    {
        return m_display == other.m_display && hasPattern() == other.hasPattern()
            && m_patternText == other.m_patternText;
    }

private:
    void compilePattern();

    std::map<std::string, std::string> m_display;
    std::shared_ptr<const icu::RegexPattern> m_pattern;
    // Finds what the pattern finds, at the cost of a few names however many the notebook has; absent for names
    // it leaves to the pattern.
    std::shared_ptr<const NameMatcher> m_matcher;
    std::string m_patternText;
};
