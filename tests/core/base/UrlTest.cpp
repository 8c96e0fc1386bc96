/*
 * Checks Url::parse from both sides: text that fits the grammar must come back split into its
 * parts exactly as written, and text that breaks it must give no Url at all.
 */
#include "CalcCore/base/Url.h"

#include <gtest/gtest.h>

TEST(Url, SplitsAbsoluteURLsIntoComponents)
{
    struct Case {
        const char* text;
        const char* scheme;
        std::optional<std::string> userInfo;
        std::optional<std::string> host;
        std::optional<std::string> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {"https://api.example.com/v1/latest?from=USD", "https", none, "api.example.com", none, "/v1/latest", "from=USD",
            none},
        {"https://user:pw@h.example:8443/a/b?q=1/2?x#top", "https", "user:pw", "h.example", "8443", "/a/b", "q=1/2?x",
            "top"},
        {"https://@h/", "https", "", "h", none, "/", none, none},
        {"HTTPS://Example.COM", "HTTPS", none, "Example.COM", none, "", none, none},
        {"https://[2001:db8::1]:443/x", "https", none, "[2001:db8::1]", "443", "/x", none, none},
        {"https://[v1.fe:80]/", "https", none, "[v1.fe:80]", none, "/", none, none},
        {"https://h:/p%20q/@a:b", "https", none, "h", "", "/p%20q/@a:b", none, none},
        {"https:///only/path", "https", none, "", none, "/only/path", none, none},
        {"https:no-authority", "https", none, none, none, "no-authority", none, none},
        {"mailto:someone@example.com", "mailto", none, none, none, "someone@example.com", none, none},
        {"x-y.z+1:", "x-y.z+1", none, none, none, "", none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        // Ends the test here on a refusal, since the checks below dereference url.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->text(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->userInfo(), c.userInfo);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

TEST(Url, RefusesTextOutsideTheGrammar)
{
    const std::string_view bad[] = {"", {"https://h/\0x", 12}, "example.com/path", "//example.com/x", "/relative",
        "1https://x", "ht tps://x", ":no-scheme", "https://exa mple.com", "https://h/a b", "https://h/\xC3\xA9",
        "https://h/\x01", "https://ex%zzample.com", "https://h/%4", "https://[::1", "https://[zz::1]/",
        "https://[::1]x/", "https://[v.x]/", "https://[vg.x]/", "https://h:80a/", "https://h:1:2/", "https://a@b@c/",
        "https://us er@h/", "https://h/p#a#b", "https://h/p\"q", "https://h/<x>", "https://h\\x/", "https://h/{x}"};
    for (std::string_view text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(text));
    }
}
