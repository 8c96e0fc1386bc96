#pragma once

#include "CalcCore/base/Url.h"

#include <optional>
#include <string>
#include <string_view>

class JsonValue;

// Which two rate feeds to read. The maker publishes it as a signed document, so a feed can be replaced without a
// new release; until one is accepted the built-in configuration holds.
struct RatesConfig {
    enum class Format { frankfurter, currencyAPI };

    // "frankfurter" or "currency-api"; conversion from text takes exactly those two, letter case included.
    static std::string_view formatText(Format format);
    static std::optional<Format> formatFromText(std::string_view text);

    struct Feed {
        Url url;
        Format format;

        // An object with exactly the members "url" (an https URL with a host and no user info, at most 300
        // characters) and "format"; nothing for anything else, including a missing value.
        static std::optional<Feed> parse(const JsonValue* value);

        bool operator==(const Feed&) const = default;
    };

    Feed primary;
    Feed wider;
    // "yyyy-MM-dd" of an accepted document, "built-in" for the built-in configuration; for information only.
    std::string updated;

    static constexpr size_t maxDocumentBytes = 16384;
    static constexpr size_t maxURLCharacters = 300;

    // The only key trusted to sign the document: P-256, DER SubjectPublicKeyInfo, standard base64.
    static constexpr std::string_view publicKey
        = "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE76+SsoOWRFIlQd18VpFqiq5REMK9H4rcL9Nu"
          "42l0XI9NHlw2KVckv6eg0MPEpyN/3xZD8jnghz/+OpLmrXChHg==";

    static const RatesConfig& builtIn();
    // Where the signed document is published.
    static const Url& remoteURL();

    // The configuration of a signed document {"payload": text, "sig": base64 of raw r‖s}, where sig is the
    // P-256 ECDSA signature over SHA-256 of the payload's UTF-8 bytes under `publicKeyBase64`; nothing when the
    // document is refused for any reason.
    static std::optional<RatesConfig> verified(std::string_view document, std::string_view publicKeyBase64);
    // The payload: {"schema": 1, "updated": "yyyy-MM-dd", "primary": feed, "wider": feed}; nothing when refused.
    static std::optional<RatesConfig> parse(std::string_view payload);

    bool operator==(const RatesConfig&) const = default;
};
