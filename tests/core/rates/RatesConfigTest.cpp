#include "CalcCore/rates/RatesConfig.h"

#include "CalcCore/base/Base64.h"
#include "CalcCore/base/Hosts.h"
#include "CalcCore/base/Json.h"
#include "tools/RatesSigner.h"

#include <gtest/gtest.h>

#include <cstring>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

const std::string primaryFeed = R"({"url":"https://rates.example.com/v1/latest?from=USD","format":"frankfurter"})";
const std::string widerFeed = R"({"url":"https://cdn.example.net/v1/currencies/usd.json","format":"currency-api"})";

std::string payloadWith(const std::string& schema, const std::string& updated, const std::string& primary,
    const std::string& wider, const std::string& extra = "")
{
    return R"({"schema":)" + schema + R"(,"updated":)" + updated + R"(,"primary":)" + primary + R"(,"wider":)" + wider
        + extra + "}";
}

const std::string validPayload = payloadWith("1", R"("2026-11-30")", primaryFeed, widerFeed);

std::string documentOf(const std::string& payload, const std::string& signature)
{
    return JsonValue(JsonValue::Members {{"payload", payload}, {"sig", Base64::encode(signature)}}).dump();
}

class RatesConfigTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_signer = std::make_unique<RatesSigner>(RatesSigner::generate());
        s_publicKey = s_signer->publicKeyBase64();
    }
    static void TearDownTestSuite() { s_signer.reset(); }

    static std::unique_ptr<RatesSigner> s_signer;
    static std::string s_publicKey;
};

std::unique_ptr<RatesSigner> RatesConfigTest::s_signer;
std::string RatesConfigTest::s_publicKey;

} // namespace

TEST_F(RatesConfigTest, AcceptsASignedDocumentIgnoringExtraMembers)
{
    std::string payload = payloadWith("1", R"("2026-11-30")", primaryFeed, widerFeed, R"(,"note":{"any":[1]})");
    std::string document = JsonValue(JsonValue::Members {{"comment", "published by hand"}, {"payload", payload},
                                         {"sig", Base64::encode(s_signer->rawSignature(payload))}})
                               .dump();

    RatesConfig expected {
        {*Url::parse("https://rates.example.com/v1/latest?from=USD"), RatesConfig::Format::frankfurter},
        {*Url::parse("https://cdn.example.net/v1/currencies/usd.json"), RatesConfig::Format::currencyAPI},
        "2026-11-30",
    };
    EXPECT_EQ(RatesConfig::verified(document, s_publicKey), expected);
    EXPECT_EQ(RatesConfig::verified(s_signer->document(payload), s_publicKey), expected);
}

TEST_F(RatesConfigTest, RefusesDocumentsOverTheSizeLimit)
{
    for (size_t size : {RatesConfig::maxDocumentBytes, RatesConfig::maxDocumentBytes + 1}) {
        SCOPED_TRACE(size);
        // The padding lies inside the signed payload, so the signature holds at either size.
        std::string payload = validPayload;
        std::string document = s_signer->document(payload);
        payload.insert(payload.size() - 1, size - document.size(), ' ');
        document = s_signer->document(payload);
        ASSERT_EQ(document.size(), size);
        EXPECT_EQ(RatesConfig::verified(document, s_publicKey).has_value(), size <= RatesConfig::maxDocumentBytes);
    }
}

TEST_F(RatesConfigTest, RefusesTamperedOrWronglyEncodedDocuments)
{
    const std::string raw = s_signer->rawSignature(validPayload);
    std::string flipped = raw;
    flipped[40] ^= 0x01;
    std::string reformatted;
    for (char c : validPayload) {
        reformatted += c;
        if (c == ',')
            reformatted += ' ';
    }
    const RatesSigner other = RatesSigner::generate();
    const RatesSigner p384 = RatesSigner::generate("P-384");
    std::string keyWithTrailingByte = Base64::encode(*Base64::decode(s_publicKey) + '\0');

    struct Case {
        const char* name;
        std::string document;
        std::string key;
    };
    const Case cases[] = {
        {"payload re-formatted after signing", documentOf(reformatted, raw), s_publicKey},
        {"DER signature", documentOf(validPayload, s_signer->derSignature(validPayload)), s_publicKey},
        {"63-byte signature", documentOf(validPayload, raw.substr(0, 63)), s_publicKey},
        {"65-byte signature", documentOf(validPayload, raw + '\0'), s_publicKey},
        {"altered signature", documentOf(validPayload, flipped), s_publicKey},
        {"signed with another key", other.document(validPayload), s_publicKey},
        {"signature not base64", R"({"payload":"{}","sig":"***"})", s_publicKey},
        {"signature base64 with a line break",
            R"({"payload":)" + JsonValue::quote(validPayload) + R"(,"sig":")" + Base64::encode(raw).insert(44, "\\n")
                + "\"}",
            s_publicKey},
        {"signature a number", R"({"payload":"{}","sig":12})", s_publicKey},
        {"no signature", R"({"payload":"{}"})", s_publicKey},
        {"payload an object", R"({"payload":{},"sig":")" + Base64::encode(raw) + "\"}", s_publicKey},
        {"no payload", R"({"sig":")" + Base64::encode(raw) + "\"}", s_publicKey},
        {"not JSON", "payload=1", s_publicKey},
        {"array", std::string("[") + s_signer->document(validPayload) + "]", s_publicKey},
        {"key not base64", s_signer->document(validPayload), "not a key!"},
        {"empty key", s_signer->document(validPayload), ""},
        {"P-384 key", p384.document(validPayload), p384.publicKeyBase64()},
        {"key with a trailing byte", s_signer->document(validPayload), keyWithTrailingByte},
        {"signed but refused payload", s_signer->document(payloadWith("2", R"("2026-11-30")", primaryFeed, widerFeed)),
            s_publicKey},
        {"signed with a bad feed inside",
            s_signer->document(payloadWith("1", R"("2026-11-30")", primaryFeed,
                R"({"url":"https://cdn.example.net/usd.json","format":"currency-api","name":"wide"})")),
            s_publicKey},
        {"trusted only under the built-in key", s_signer->document(validPayload), std::string(RatesConfig::publicKey)},
    };
    ASSERT_TRUE(RatesConfig::verified(documentOf(validPayload, raw), s_publicKey));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RatesConfig::verified(c.document, c.key));
    }
}

TEST(RatesConfig, ParsesThePayloadsSchemaDateAndFeeds)
{
    struct Case {
        const char* name;
        std::string payload;
        bool accepted;
    };
    const Case cases[] = {
        {"valid", validPayload, true},
        {"extra member", payloadWith("1", R"("2026-11-30")", primaryFeed, widerFeed, R"(,"next":2)"), true},
        {"schema written 1.0", payloadWith("1.0", R"("2026-11-30")", primaryFeed, widerFeed), true},
        {"schema 2", payloadWith("2", R"("2026-11-30")", primaryFeed, widerFeed), false},
        {"schema as text", payloadWith(R"("1")", R"("2026-11-30")", primaryFeed, widerFeed), false},
        {"schema out of range", payloadWith("1e999", R"("2026-11-30")", primaryFeed, widerFeed), false},
        {"month 99 day 99", payloadWith("1", R"("2026-99-99")", primaryFeed, widerFeed), true},
        {"one-digit month", payloadWith("1", R"("2026-1-30")", primaryFeed, widerFeed), false},
        {"date with a line break", payloadWith("1", R"("2026-11-30\n")", primaryFeed, widerFeed), false},
        {"date with a time", payloadWith("1", R"("2026-11-30T00:00")", primaryFeed, widerFeed), false},
        {"date as number", payloadWith("1", "20261130", primaryFeed, widerFeed), false},
        {"wider null", payloadWith("1", R"("2026-11-30")", primaryFeed, "null"), false},
        {"primary an array", payloadWith("1", R"("2026-11-30")", "[]", widerFeed), false},
        {"no primary", R"({"schema":1,"updated":"2026-11-30","wider":)" + widerFeed + "}", false},
        {"no schema", R"({"updated":"2026-11-30","primary":)" + primaryFeed + R"(,"wider":)" + widerFeed + "}", false},
        {"not an object", "[1]", false},
        {"not JSON", "schema: 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RatesConfig::parse(c.payload).has_value(), c.accepted);
    }
}

TEST(RatesConfig, ReadsOnlyWellFormedFeedObjects)
{
    auto feed = [](const std::string& url, const std::string& format, const std::string& extra = "") {
        return R"({"url":)" + url + R"(,"format":)" + format + extra + "}";
    };
    const std::string https = R"("https://h.example/usd.json")";
    const std::string frankfurter = R"("frankfurter")";
    auto urlOfLength = [](size_t length) {
        std::string start = "https://h.example/";
        return "\"" + start + std::string(length - start.size(), 'a') + "\"";
    };
    struct Case {
        const char* name;
        std::string json;
        bool accepted;
    };
    const Case cases[] = {
        {"valid", feed(https, frankfurter), true},
        {"currency-api", feed(https, R"("currency-api")"), true},
        {"members in the other order", R"({"format":"frankfurter","url":"https://h.example/"})", true},
        {"third member", feed(https, frankfurter, R"(,"name":"ECB")"), false},
        {"url alone", R"({"url":"https://h.example/"})", false},
        {"format twice", feed(https, frankfurter, R"(,"format":"frankfurter")"), false},
        {"http", feed(R"("http://h.example/usd.json")", frankfurter), false},
        {"scheme in capitals", feed(R"("HTTPS://h.example/usd.json")", frankfurter), false},
        {"user name", feed(R"("https://user@h.example/usd.json")", frankfurter), false},
        {"user name and password", feed(R"("https://user:secret@h.example/usd.json")", frankfurter), false},
        {"password alone", feed(R"("https://:secret@h.example/usd.json")", frankfurter), false},
        {"no host", feed(R"("https:///usd.json")", frankfurter), false},
        {"no authority", feed(R"("https:usd.json")", frankfurter), false},
        {"not a URL", feed(R"("https://h.example/a b")", frankfurter), false},
        {"300 characters", feed(urlOfLength(300), frankfurter), true},
        {"301 characters", feed(urlOfLength(301), frankfurter), false},
        {"format in other letter case", feed(https, R"("Frankfurter")"), false},
        {"format in capitals", feed(https, R"("CURRENCY-API")"), false},
        {"unknown format", feed(https, R"("ecb")"), false},
        {"url a number", feed("1", frankfurter), false},
        {"format null", feed(https, "null"), false},
        {"array", "[1,2]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = JsonValue::parse(c.json);
        ASSERT_TRUE(value);
        EXPECT_EQ(RatesConfig::Feed::parse(&*value).has_value(), c.accepted);
    }
    EXPECT_FALSE(RatesConfig::Feed::parse(nullptr));
}

TEST(RatesConfig, BuiltInFeedsAndRemoteURLAreHTTPSOnTheKnownHosts)
{
    const RatesConfig& config = RatesConfig::builtIn();
    EXPECT_EQ(config.updated, "built-in");
    EXPECT_EQ(config.primary.format, RatesConfig::Format::frankfurter);
    EXPECT_EQ(config.primary.url.host(), std::string(Hosts::frankfurter));
    EXPECT_EQ(config.primary.url.path(), "/v1/latest");
    EXPECT_EQ(config.primary.url.query(), "from=USD");
    EXPECT_EQ(config.wider.format, RatesConfig::Format::currencyAPI);
    EXPECT_EQ(config.wider.url.host(), std::string(Hosts::currencyAPI));
    EXPECT_TRUE(config.wider.url.path().ends_with("/v1/currencies/usd.json"));
    // Each built-in feed would also pass as a published one.
    for (const RatesConfig::Feed* feed : {&config.primary, &config.wider}) {
        JsonValue json(JsonValue::Members {
            {"url", feed->url.text()}, {"format", std::string(RatesConfig::formatText(feed->format))}});
        EXPECT_EQ(RatesConfig::Feed::parse(&json), *feed);
    }

    const Url& remote = RatesConfig::remoteURL();
    EXPECT_EQ(remote.scheme(), "https");
    EXPECT_EQ(remote.host(), std::string(Hosts::maker));
    EXPECT_EQ(remote.path(), "/data/numbrook/rates.json");
}

TEST(RatesConfig, BuiltInPublicKeyIsAP256Key)
{
    ASSERT_EQ(RatesConfig::publicKey.size(), 124u);
    auto der = Base64::decode(RatesConfig::publicKey);
    ASSERT_TRUE(der);
    ASSERT_EQ(der->size(), 91u);
    const auto* cursor = reinterpret_cast<const unsigned char*>(der->data());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        d2i_PUBKEY(nullptr, &cursor, long(der->size())), EVP_PKEY_free);
    ASSERT_TRUE(key);
    char group[32] = {};
    size_t length = 0;
    ASSERT_TRUE(EVP_PKEY_get_group_name(key.get(), group, sizeof group, &length));
    EXPECT_STREQ(group, "prime256v1");
}
