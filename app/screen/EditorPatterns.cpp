#include "screen/EditorPatterns.h"

#include <algorithm>
#include <string_view>

#include "CalcCore/RegexUtil.h"
#include "CalcCore/TextUtil.h"

namespace EditorPatterns {

namespace {

QString escaped(const QString& word)
{
    QString result;
    result.reserve(word.size() * 2);
    for (QChar c : word) {
        // ICU treats a backslash before an ASCII letter or digit as an escape of its own, so only the rest is
        // escaped; characters beyond ASCII are never special.
        if (c.unicode() < 0x80 && !c.isLetterOrNumber())
            result += u'\\';
        result += c;
    }
    return result;
}

} // namespace

const icu::RegexPattern& label()
{
    static const auto pattern = RegexUtil::compile(uR"(^\s*[^:=#/\n]*[A-Za-z][^:=#/\n]*:(?=\s))", UREGEX_MULTILINE);
    return *pattern;
}

const icu::RegexPattern& assignment()
{
    static const auto pattern = RegexUtil::compile(uR"(^[ \t]*([A-Za-z_]\w*(?:[ \t]+\w+)*)[ \t]*=(?!=))", UREGEX_MULTILINE);
    return *pattern;
}

const icu::RegexPattern& comment()
{
    static const auto pattern = RegexUtil::compile(u"//.*$", UREGEX_MULTILINE);
    return *pattern;
}

const icu::RegexPattern& heading()
{
    static const auto pattern = RegexUtil::compile(uR"(^\s*#.*$)", UREGEX_MULTILINE);
    return *pattern;
}

QString namePattern(const QString& name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word = escaped(word);
    QString joined = words.join(QStringLiteral("[ \\t]+"));
    return name.contains(u' ') ? QStringLiteral("(?i:") + joined + u')' : joined;
}

std::shared_ptr<const icu::RegexPattern> namesRegex(const QStringList& names)
{
    if (names.isEmpty())
        return nullptr;
    struct Counted {
        size_t characters;
        QString name;
    };
    QList<Counted> counted;
    for (const QString& name : names)
        counted.append({TextUtil::characterCount(name.toStdString()), name});
    std::stable_sort(counted.begin(), counted.end(),
        [](const Counted& a, const Counted& b) { return a.characters > b.characters; });
    QStringList parts;
    for (const Counted& entry : counted)
        parts.append(namePattern(entry.name));
    const QString source = QStringLiteral(R"((?<![\w.])(?:)") + parts.join(u'|') + QStringLiteral(R"()(?!\w))");

    return RegexUtil::tryCompile(
        icu::UnicodeString(reinterpret_cast<const UChar*>(source.utf16()), int32_t(source.size())));
}

QList<Span> matches(const icu::RegexPattern& pattern, QStringView text, int group)
{
    QList<Span> found;
    if (text.size() > INT32_MAX)
        return found;
    // Aliases the caller's UTF-16 buffer, so ICU's offsets are the text's own.
    const icu::UnicodeString aliased(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    auto matcher = RegexUtil::matcher(pattern, aliased);
    if (!matcher)
        return found;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        int32_t start = matcher->start(group, status);
        int32_t end = matcher->end(group, status);
        if (U_SUCCESS(status) && start >= 0 && end > start)
            found.append({start, end - start});
    }
    return found;
}

} // namespace EditorPatterns
