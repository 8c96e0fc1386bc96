#include "CalcCore/base/Json.h"

#include <gtest/gtest.h>

TEST(Json, KeepsNumbersAsWritten)
{
    auto value = JsonValue::parse(R"({"a": 0.1000, "b": -12e-3, "c": 123456789012345678901234567890})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->find("a")->text(), "0.1000");
    EXPECT_EQ(value->find("b")->text(), "-12e-3");
    EXPECT_EQ(value->find("c")->text(), "123456789012345678901234567890");
    EXPECT_EQ(value->dump(), R"({"a":0.1000,"b":-12e-3,"c":123456789012345678901234567890})");
}

TEST(Json, RefusesMalformedDocuments)
{
    const std::string_view bad[] = {"", "{", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "+1", "-", "1e", "\"\x01\"",
        "\"\xff\"", "\"\xed\xa0\x80\"", "\"\\x\"", "nul", "{} {}", "[\"\\u12\"]", "{1:2}", {"{}\0{}", 5}, {"[1\0]", 4}};
    for (std::string_view text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(JsonValue::parse(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Json, DecodesStringEscapes)
{
    auto value = JsonValue::parse(R"(["a\"b\\c\/\n\u00e9\ud83d\ude00\ud800x", "\udc00\\ud800\ud800\ud800"])");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->items().at(0).text(), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx");
    // Lone surrogates, as JavaScript strings may hold them, keep their place; an escaped backslash starts no escape.
    EXPECT_EQ(value->items().at(1).text(), "\xEF\xBF\xBD\\ud800\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Json, WritesStringsThatReadBack)
{
    std::string text = "quote\" back\\ tab\t ctrl\x01 \xE2\x82\xB9";
    JsonValue value(JsonValue::Members {{"k", text}});
    auto back = JsonValue::parse(value.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->find("k")->text(), text);
}

TEST(Json, SurvivesDeepNestingWithoutCrashing)
{
    std::string deep(100000, '[');
    EXPECT_FALSE(JsonValue::parse(deep));
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(JsonValue::parse(fine));
}

TEST(Json, LastRepeatedMemberWinsAndNullCountsAsAbsent)
{
    auto value = JsonValue::parse(R"({"a":1,"a":2,"b":null})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->find("a")->text(), "2");
    EXPECT_TRUE(value->find("b"));
    EXPECT_FALSE(value->findPresent("b"));
}
