#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A compiled ICU pattern that several threads may share. Every match over user text runs under a time limit, so
// a pathological line ends as "no match" (and is left as written) instead of freezing the notebook.
class Regex {
public:
    enum class Case { Sensitive, Insensitive };

    // Compiles the pattern; an invalid pattern gives a Regex that never matches (see isValid).
    Regex(std::string_view pattern, Case matching);
    ~Regex();

    bool isValid() const { return m_pattern != nullptr; }

    // The groups of the first match (group 0 first, an unmatched group empty), or nothing when there is no match
    // or matching ran out of time.
    std::optional<std::vector<icu::UnicodeString>> firstMatch(const icu::UnicodeString& text) const;

    // The text with every match replaced by what `replacement` makes of the matched text, or nothing when
    // matching ran out of time.
    using Replacement = std::function<icu::UnicodeString(const icu::UnicodeString& matched)>;
    std::optional<icu::UnicodeString> replaceAll(const icu::UnicodeString& text, const Replacement& replacement) const;

private:
    std::shared_ptr<const icu::RegexPattern> m_pattern;
};
