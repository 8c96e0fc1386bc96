#include "CalcCore/base/Base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesAndDecodesWithPadding)
{
    const std::pair<std::string, std::string> cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {std::string("\x00\xff\xfe\x3e\x3f", 5), "AP/+Pj8="}};
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64::encode(bytes), text);
        EXPECT_EQ(Base64::decode(text), bytes);
    }
}

TEST(Base64, RefusesAnythingButStrictStandardText)
{
    for (const char* text :
        {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Z=g=", "Zm9v\n", " Zm9v", "Zm 9v", "AP_-Pj8=", "Zm9v!A=="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Base64::decode(text));
    }
}
