#pragma once

#include <optional>
#include <string>
#include <string_view>

// An absolute URI checked against the RFC 3986 grammar: scheme ":" hier-part ["?" query] ["#" fragment]. Only
// ASCII text is accepted; anything else must arrive percent-encoded. Components keep the letters as written.
class Url {
public:
    static std::optional<Url> parse(std::string_view text);

    const std::string& text() const { return m_text; }
    const std::string& scheme() const { return m_scheme; }
    // Present only when the text has an authority ("//..."); may then be empty.
    const std::optional<std::string>& host() const { return m_host; }
    // The part before "@" in the authority (user name and password), when there is one.
    const std::optional<std::string>& userInfo() const { return m_userInfo; }
    const std::optional<std::string>& port() const { return m_port; }
    const std::string& path() const { return m_path; }
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }

    bool operator==(const Url& other) const { return m_text == other.m_text; }

private:
    Url() = default;

    std::string m_text;
    std::string m_scheme;
    std::optional<std::string> m_host;
    std::optional<std::string> m_userInfo;
    std::optional<std::string> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};
