#include "CalcCore/exchange/NotebookImport.h"

#include "CalcCore/exchange/NotebookExport.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view tableHead = NotebookExport::markdownTableHead;
constexpr std::string_view tableAlignment = NotebookExport::markdownAlignmentRow;
constexpr std::string_view rowOpener = NotebookExport::markdownRowOpener;
constexpr std::string_view cellSeparator = NotebookExport::markdownCellSeparator;

std::string join(const std::vector<std::string>& lines)
{
    size_t size = lines.size();
    for (const auto& line : lines)
        size += line.size();
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i];
    }
    return out;
}

const icu::RegexPattern& resultPattern()
{
    static const auto pattern = RegexUtil::compile(u"^(.*\\S)\\s{2,}(?:=|\u26A0) .+$");
    return *pattern;
}

// Finds the calculation of a plain-text row "text  = result" (or "⚠ message"); one matcher, made by the shared
// helper with its time limit, serves every line of a file.
class ResultStripper {
public:
    // The line without its spaced result; the whole line when it has none, or when the pattern gives up on it.
    std::string calculation(std::string_view line)
    {
        // Only a line holding a marker can match; this spares the pattern most lines of a long file.
        if (line.find("= ") == std::string_view::npos && line.find("\u26A0 ") == std::string_view::npos)
            return std::string(line);
        m_subject = TextUtil::toUnicode(line);
        if (m_matcher)
            m_matcher->reset(m_subject);
        else
            m_matcher = RegexUtil::matcher(resultPattern(), m_subject);
        UErrorCode status = U_ZERO_ERROR;
        if (!m_matcher || !m_matcher->matches(status) || U_FAILURE(status))
            return std::string(line);
        std::string calculation = TextUtil::toUtf8(m_matcher->group(1, status));
        return U_SUCCESS(status) ? calculation : std::string(line);
    }

private:
    icu::UnicodeString m_subject;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

NotebookImport::Result readPlainText(const std::vector<std::string_view>& lines)
{
    auto first = lines.begin() + 2;
    auto last = lines.end();
    if (first < last && first->empty())
        ++first;
    while (last > first && (last - 1)->empty())
        --last;
    std::vector<std::string> kept;
    kept.reserve(size_t(last - first));
    ResultStripper stripper;
    for (auto line = first; line < last; ++line)
        kept.push_back(stripper.calculation(*line));
    return {std::string(lines[0]), join(kept)};
}

std::optional<NotebookImport::Result> readMarkdown(const std::vector<std::string_view>& lines)
{
    if (lines.size() < 2)
        return std::nullopt;
    std::vector<std::string> emitted;
    size_t emptyCount = 0;
    bool tableSeen = false;
    bool afterRow = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty()) {
            ++emptyCount;
            continue;
        }
        if (line == tableAlignment)
            continue;
        bool isHead = line == tableHead;
        // Every element the writer wrote ends with one empty line of its own: n empty lines stand for n − 1
        // blank notebook lines. A table that follows a table was split by at least one blank line.
        size_t blanks = emptyCount > 0 ? emptyCount - 1 : 0;
        if (isHead && afterRow)
            blanks = std::max<size_t>(1, blanks);
        emitted.insert(emitted.end(), blanks, std::string());
        emptyCount = 0;

        if (isHead) {
            tableSeen = true;
            afterRow = false;
            continue;
        }
        if (line.starts_with("|")) {
            // The separator must follow the opener; "| ` | x" shares its backtick with the opener and is no row.
            size_t separator = line.rfind(cellSeparator);
            if (!line.starts_with(rowOpener) || separator == std::string_view::npos || separator < rowOpener.size())
                return std::nullopt;
            // Rows written before calculations were escaped hold a bare "|", which reads back as it is.
            emitted.push_back(
                NotebookExport::unescapeMarkdownPipes(line.substr(rowOpener.size(), separator - rowOpener.size())));
            afterRow = true;
            continue;
        }
        afterRow = false;
        if (line.starts_with("## ")) {
            emitted.emplace_back(line.substr(1));
            continue;
        }
        std::string unescaped = NotebookExport::unescapeMarkdownPipes(line);
        if (unescaped.size() >= 2 && unescaped.front() == '_' && unescaped.back() == '_')
            emitted.push_back("// " + unescaped.substr(1, unescaped.size() - 2));
        else
            emitted.push_back(std::move(unescaped));
    }
    if (!tableSeen)
        return std::nullopt;
    return NotebookImport::Result {std::string(lines[0].substr(2)), join(emitted)};
}

} // namespace

std::optional<NotebookImport::Result> NotebookImport::parse(std::string_view text)
{
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    if (!TextUtil::isValidUtf8(text))
        return std::nullopt;
    const std::string normalised = TextUtil::withPlainLineBreaks(text);
    text = normalised;
    std::vector<std::string_view> lines = TextUtil::lines(text);
    if (lines.size() >= 2 && !lines[1].empty() && lines[1].find_first_not_of('=') == std::string_view::npos)
        return readPlainText(lines);
    if (lines[0].starts_with("# "))
        return readMarkdown(lines);
    return std::nullopt;
}
