/*
 * Splits an absolute URL into its components and checks each against the characters allowed there,
 * leaving "%XX" escapes undecoded. Parsing takes the scheme from the front, then the fragment and
 * query from the back, then the authority, and what remains is the path. One ill-formed component
 * makes the whole parse give nothing.
 */
#include "CalcCore/Url.h"

#include <arpa/inet.h>

namespace {

bool isAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(char c)
{
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Every character unreserved, a sub-delimiter, one of `extra`, or part of a "%XX" escape.
bool isMadeOf(std::string_view text, std::string_view extra)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both hex digits must lie inside the text: for "%4" the index is 0 and 0 + 2 reaches
            // the size 2, so it is refused before any read past the end.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelimiter(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isScheme(std::string_view text)
{
    if (text.empty() || !isAlpha(text[0]))
        return false;
    for (char c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The inside of "[...]": an IPv6 address or "v" HEXDIG+ "." followed by address text of a future version.
bool isIPLiteral(std::string_view inside)
{
    if (!inside.empty() && (inside[0] == 'v' || inside[0] == 'V')) {
        size_t dot = inside.find('.');
        // A dot at index 1 means no hex digits after the "v"; a dot in last place means no address
        // text.
        if (dot == std::string_view::npos || dot == 1 || dot + 1 == inside.size())
            return false;
        for (size_t i = 1; i < dot; ++i) {
            if (!isHexDigit(inside[i]))
                return false;
        }
        std::string_view address = inside.substr(dot + 1);
        // isMadeOf would accept "%XX" escapes, which have no place in an address literal, so "%"
        // is ruled out first.
        return address.find('%') == std::string_view::npos && isMadeOf(address, ":");
    }
    in6_addr address;
    // inet_pton wants a NUL-terminated string, which a view does not promise, hence the copy.
    return inet_pton(AF_INET6, std::string(inside).c_str(), &address) == 1;
}

bool isPort(std::string_view text)
{
    for (char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// Moves what follows the first `mark` in `rest` into `part` (a query or fragment); false when that text is not
// valid there.
bool splitOff(std::string_view& rest, char mark, std::optional<std::string>& part)
{
    size_t at = rest.find(mark);
    if (at == std::string_view::npos)
        return true;
    std::string_view text = rest.substr(at + 1);
    // "#" is not among the extra characters, so a second "#" is refused, while a further "?" is
    // ordinary text.
    if (!isMadeOf(text, ":@/?"))
        return false;
    // Set even when the text is empty: "a:b?" has an empty query, while "a:b" leaves the query
    // unset.
    part = text;
    rest = rest.substr(0, at);
    return true;
}

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    Url url;
    url.m_text = text;

    size_t colon = text.find(':');
    if (colon == std::string_view::npos || !isScheme(text.substr(0, colon)))
        return std::nullopt;
    url.m_scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);

    // The fragment must go first because it may contain "?": in "a:b#c?d" the fragment is "c?d"
    // and there is no query.
    if (!splitOff(rest, '#', url.m_fragment) || !splitOff(rest, '?', url.m_query))
        return std::nullopt;

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

        if (size_t at = authority.find('@'); at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            if (!isMadeOf(userInfo, ":"))
                return std::nullopt;
            url.m_userInfo = userInfo;
            // Splitting at the first "@" leaves any second one in the host or after it, where the
            // checks below refuse it.
            authority = authority.substr(at + 1);
        }
        std::string_view host;
        std::string_view afterHost;
        // Brackets are handled before looking for the port, since an IPv6 address has colons of
        // its own: "[::1]:8080" gives host "[::1]" and port "8080".
        if (authority.starts_with('[')) {
            size_t close = authority.find(']');
            if (close == std::string_view::npos || !isIPLiteral(authority.substr(1, close - 1)))
                return std::nullopt;
            host = authority.substr(0, close + 1);
            afterHost = authority.substr(close + 1);
        } else {
            size_t portColon = authority.find(':');
            host = authority.substr(0, portColon);
            afterHost = portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon);
            if (!isMadeOf(host, ""))
                return std::nullopt;
        }
        if (!afterHost.empty()) {
            if (afterHost[0] != ':' || !isPort(afterHost.substr(1)))
                return std::nullopt;
            url.m_port = afterHost.substr(1);
        }
        url.m_host = host;
    }
    // Without an authority the path cannot start with "//", so any run of path characters is one of the
    // grammar's path forms.
    if (!isMadeOf(rest, ":@/"))
        return std::nullopt;
    url.m_path = rest;
    return url;
}
