#include "CalcCore/base/Url.h"

#include <algorithm>
#include <memory>

#include <uriparser/Uri.h>

namespace {

struct FreeMembers {
    void operator()(UriUriA* uri) const { uriFreeUriMembersA(uri); }
};

std::optional<std::string> textOf(const UriTextRangeA& range)
{
    if (!range.first)
        return std::nullopt;
    return std::string(range.first, range.afterLast);
}

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    UriUriA uri;
    if (text.empty() || uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), nullptr) != URI_SUCCESS)
        return std::nullopt;
    std::unique_ptr<UriUriA, FreeMembers> members(&uri);
    // The parser reads relative references too; only an absolute URI names something to fetch.
    if (!uri.scheme.first)
        return std::nullopt;
    Url url;
    url.m_text = text;
    url.m_scheme = *textOf(uri.scheme);
    url.m_userInfo = textOf(uri.userInfo);
    url.m_port = textOf(uri.portText);
    url.m_query = textOf(uri.query);
    url.m_fragment = textOf(uri.fragment);

    std::string_view rest = text.substr(url.m_scheme.size() + 1);
    if (uri.hostText.first) {
        // An empty host's range lies outside the text; an IP literal's leaves out its brackets.
        bool bracketed = uri.hostData.ip6 || uri.hostData.ipFuture.first;
        url.m_host = bracketed ? std::string(uri.hostText.first - 1, uri.hostText.afterLast + 1) : textOf(uri.hostText);
        rest.remove_prefix(2);
        rest.remove_prefix(std::min(rest.find_first_of("/?#"), rest.size()));
    }
    // The path runs up to the query or fragment, whose marks cannot appear in it.
    url.m_path = rest.substr(0, rest.find_first_of("?#"));
    return url;
}
