#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

// Signs rates configurations on the maker's side. The product itself only verifies and never holds a private key.
class RatesSigner {
public:
    // A fresh key pair on the named curve ("P-256" for real use; others let tests present a wrong kind of key).
    static RatesSigner generate(const char* curve = "P-256");
    // A P-256 private key from a PEM file; nothing when the file is unreadable or holds another kind of key.
    static std::optional<RatesSigner> fromPemFile(const std::filesystem::path& file);

    // The public key as standard base64 of its DER SubjectPublicKeyInfo.
    std::string publicKeyBase64() const;
    // The ECDSA signature over SHA-256 of `payload`, DER-encoded as OpenSSL produces it.
    std::string derSignature(std::string_view payload) const;
    // The same signature as r‖s, each big-endian and padded to the curve's size.
    std::string rawSignature(std::string_view payload) const;
    // The published form: {"payload": payload, "sig": base64 of the raw signature}.
    std::string document(std::string_view payload) const;

private:
    explicit RatesSigner(EVP_PKEY* key);

    std::shared_ptr<EVP_PKEY> m_key;
};
