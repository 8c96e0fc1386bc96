#include "CalcCore/rates/RatesConfig.h"

#include "CalcCore/base/Base64.h"
#include "CalcCore/base/Decimal.h"
#include "CalcCore/base/Hosts.h"
#include "CalcCore/base/Json.h"
#include "CalcCore/text/RegexUtil.h"
#include "CalcCore/text/TextUtil.h"

#include <cstring>
#include <memory>

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

constexpr size_t rawSignatureBytes = 64;

template <auto free> struct Deleter {
    template <typename T> void operator()(T* pointer) const { free(pointer); }
};
using PublicKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// A P-256 key from exactly one DER SubjectPublicKeyInfo, nothing left over.
PublicKey p256Key(std::string_view der)
{
    const unsigned char* cursor = bytesOf(der);
    PublicKey key(d2i_PUBKEY(nullptr, &cursor, long(der.size())));
    if (!key || cursor != bytesOf(der) + der.size() || !EVP_PKEY_is_a(key.get(), "EC"))
        return nullptr;
    char group[32] = {};
    size_t length = 0;
    if (!EVP_PKEY_get_group_name(key.get(), group, sizeof group, &length) || std::strcmp(group, "prime256v1") != 0)
        return nullptr;
    return key;
}

// OpenSSL checks ECDSA signatures in their DER form, so r‖s is re-encoded first.
bool isValidSignature(EVP_PKEY* key, std::string_view raw, std::string_view message)
{
    Signature signature(ECDSA_SIG_new());
    if (!signature)
        return false;
    BIGNUM* r = BN_bin2bn(bytesOf(raw), int(rawSignatureBytes / 2), nullptr);
    BIGNUM* s = BN_bin2bn(bytesOf(raw) + rawSignatureBytes / 2, int(rawSignatureBytes / 2), nullptr);
    if (!r || !s || !ECDSA_SIG_set0(signature.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    unsigned char* der = nullptr;
    int derLength = i2d_ECDSA_SIG(signature.get(), &der);
    if (derLength <= 0)
        return false;
    auto freeDer = [](unsigned char* bytes) { OPENSSL_free(bytes); };
    std::unique_ptr<unsigned char, decltype(freeDer)> derOwner(der, freeDer);
    DigestContext context(EVP_MD_CTX_new());
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(context.get(), der, size_t(derLength), bytesOf(message), message.size()) == 1;
}

bool matchesDatePattern(const std::string& text)
{
    static const auto pattern = RegexUtil::compile(uR"(^\d{4}-\d{2}-\d{2}$)");
    return RegexUtil::matchesWhole(*pattern, TextUtil::toUnicode(text));
}

RatesConfig::Feed builtInFeed(std::string_view host, std::string_view pathAndQuery, RatesConfig::Format format)
{
    return {*Url::parse("https://" + std::string(host) + std::string(pathAndQuery)), format};
}

} // namespace

std::string_view RatesConfig::formatText(Format format)
{
    return format == Format::frankfurter ? "frankfurter" : "currency-api";
}

std::optional<RatesConfig::Format> RatesConfig::formatFromText(std::string_view text)
{
    for (Format format : {Format::frankfurter, Format::currencyAPI}) {
        if (text == formatText(format))
            return format;
    }
    return std::nullopt;
}

std::optional<RatesConfig::Feed> RatesConfig::Feed::parse(const JsonValue* value)
{
    if (!value || !value->isObject() || value->members().size() != 2)
        return std::nullopt;
    const JsonValue* urlText = value->find("url");
    if (!urlText || !urlText->isString() || TextUtil::characterCount(urlText->text()) > maxURLCharacters)
        return std::nullopt;
    auto url = Url::parse(urlText->text());
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty() || url->userInfo())
        return std::nullopt;
    const JsonValue* formatValue = value->find("format");
    if (!formatValue || !formatValue->isString())
        return std::nullopt;
    auto format = formatFromText(formatValue->text());
    if (!format)
        return std::nullopt;
    return Feed {std::move(*url), *format};
}

const RatesConfig& RatesConfig::builtIn()
{
    static const RatesConfig config {
        builtInFeed(Hosts::frankfurter, "/v1/latest?from=USD", Format::frankfurter),
        builtInFeed(
            Hosts::currencyAPI, "/npm/@fawazahmed0/currency-api@latest/v1/currencies/usd.json", Format::currencyAPI),
        "built-in",
    };
    return config;
}

const Url& RatesConfig::remoteURL()
{
    static const Url url = *Url::parse("https://" + std::string(Hosts::maker) + "/data/numbrook/rates.json");
    return url;
}

std::optional<RatesConfig> RatesConfig::verified(std::string_view document, std::string_view publicKeyBase64)
{
    if (document.size() > maxDocumentBytes)
        return std::nullopt;
    auto outer = JsonValue::parse(document);
    if (!outer || !outer->isObject())
        return std::nullopt;
    const JsonValue* payload = outer->find("payload");
    if (!payload || !payload->isString())
        return std::nullopt;
    const JsonValue* sig = outer->find("sig");
    if (!sig || !sig->isString())
        return std::nullopt;
    auto keyBytes = Base64::decode(publicKeyBase64);
    if (!keyBytes)
        return std::nullopt;
    auto signature = Base64::decode(sig->text());
    if (!signature)
        return std::nullopt;
    PublicKey key = p256Key(*keyBytes);
    bool valid
        = key && signature->size() == rawSignatureBytes && isValidSignature(key.get(), *signature, payload->text());
    // Refusals are silent; leave nothing behind in the thread's OpenSSL error queue.
    ERR_clear_error();
    if (!valid)
        return std::nullopt;
    return parse(payload->text());
}

std::optional<RatesConfig> RatesConfig::parse(std::string_view payload)
{
    auto document = JsonValue::parse(payload);
    if (!document || !document->isObject())
        return std::nullopt;
    const JsonValue* schema = document->find("schema");
    if (!schema || !schema->isNumber() || Decimal::parse(schema->text()) != Decimal::fromInteger(1))
        return std::nullopt;
    const JsonValue* updated = document->find("updated");
    if (!updated || !updated->isString() || !matchesDatePattern(updated->text()))
        return std::nullopt;
    auto primary = Feed::parse(document->find("primary"));
    if (!primary)
        return std::nullopt;
    auto wider = Feed::parse(document->find("wider"));
    if (!wider)
        return std::nullopt;
    return RatesConfig {std::move(*primary), std::move(*wider), updated->text()};
}
