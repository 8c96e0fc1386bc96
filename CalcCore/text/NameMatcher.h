#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Finds a notebook's names in text the way the names pattern (?<![\w.])(?:name|name|...)(?!\w) does, with every
// word of a name a literal and a run of separators between its words, but in one walk over the text's words
// instead of trying every name at every word: a notebook with thousands of names costs what one with a handful
// does. Immutable once built, so threads may share one.
class NameMatcher {
public:
    enum class Separators {
        SpacesAndTabs, // [ \t]+
        WhiteSpace, // \s+
    };
    enum class Case {
        ExactForOneWord, // one word exactly, several words in any letter case: (?i:...) around those alone
        Ignored, // every name in any letter case
    };

    struct Span {
        int32_t start = 0;
        int32_t length = 0;

        bool operator==(const Span&) const = default;
    };

    // A name of more words than this is left to the pattern, whose time limit keeps it from freezing a notebook.
    static constexpr size_t mostWordsPerName = 16;

    // `names` in the order the pattern tries them, each split into its words. Nothing when some word is not a run
    // of word characters (\w), or a name has too many words: such names need the pattern itself.
    static std::optional<NameMatcher> make(
        const std::vector<std::vector<std::u16string>>& names, Separators separators, Case letterCase);

    bool isEmpty() const { return m_count == 0; }
    // Every match, left to right, as the pattern's successive finds give them.
    std::vector<Span> find(std::u16string_view text) const;

    // The word characters of ICU's \w.
    static bool isWordCharacter(char32_t c);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view> {}(text); }
    };
    // A name's words, joined by a character no word holds, to its priority: where several names match at a place,
    // the lowest wins.
    using Index = std::unordered_map<std::u16string, size_t, Hash, std::equal_to<>>;

    NameMatcher() = default;
    bool isSeparator(char32_t c) const;

    // Names that match exactly (of one word), and names that ignore case, their words folded.
    Index m_exact;
    Index m_folded;
    size_t m_mostWords = 0;
    Separators m_separators = Separators::SpacesAndTabs;
    size_t m_count = 0;
};
