/*
 * Generates or loads an EC private key with OpenSSL and signs payloads with it. Both factories
 * hand the raw key to the private constructor, and copies of a signer share that key by reference
 * count. Signing happens only in derSignature(); rawSignature() re-encodes its result, and
 * document() wraps that in JSON. An unusable key file gives an empty optional, while failures in
 * generating, encoding or signing throw std::runtime_error.
 */
#include "tools/RatesSigner.h"

#include "CalcCore/base/Base64.h"
#include "CalcCore/base/Json.h"

#include <cstdio>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

// Takes ownership of `key`, which is freed with the last copy of the signer.
RatesSigner::RatesSigner(EVP_PKEY* key)
    : m_key(key, EVP_PKEY_free)
{
}

RatesSigner RatesSigner::generate(const char* curve)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    if (!key)
        throw std::runtime_error("Couldn't generate a key pair");
    return RatesSigner(key);
}

std::optional<RatesSigner> RatesSigner::fromPemFile(const std::filesystem::path& file)
{
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        return std::nullopt;
    EVP_PKEY* key = PEM_read_PrivateKey(stream, nullptr, nullptr, nullptr);
    std::fclose(stream);
    if (!key)
        return std::nullopt;
    // Wrapped before the checks below so that an early return frees the key.
    RatesSigner signer(key);
    char group[32] = {};
    size_t length = 0;
    // OpenSSL reports P-256 under the name "prime256v1".
    if (!EVP_PKEY_is_a(key, "EC") || !EVP_PKEY_get_group_name(key, group, sizeof group, &length)
        || std::string_view(group) != "prime256v1")
        return std::nullopt;
    return signer;
}

std::string RatesSigner::publicKeyBase64() const
{
    // Starting from null makes i2d_PUBKEY allocate the buffer, which must then be released with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    int length = i2d_PUBKEY(m_key.get(), &der);
    if (length <= 0)
        throw std::runtime_error("Couldn't encode the public key");
    std::string bytes(reinterpret_cast<char*>(der), size_t(length));
    OPENSSL_free(der);
    return Base64::encode(bytes);
}

std::string RatesSigner::derSignature(std::string_view payload) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // With a null buffer, EVP_DigestSign only reports the largest size the signature can take.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, bytesOf(payload), payload.size()) != 1)
        throw std::runtime_error("Couldn't sign");
    std::string signature(length, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytesOf(payload),
            payload.size())
        != 1)
        throw std::runtime_error("Couldn't sign");
    // A DER signature varies in length, so the second call may write fewer bytes than the reported
    // maximum; the unused tail must go.
    signature.resize(length);
    return signature;
}

std::string RatesSigner::rawSignature(std::string_view payload) const
{
    std::string der = derSignature(payload);
    // d2i_ECDSA_SIG advances the pointer it is given, hence a separate cursor.
    const unsigned char* cursor = bytesOf(der);
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(
        d2i_ECDSA_SIG(nullptr, &cursor, long(der.size())), ECDSA_SIG_free);
    if (!signature)
        throw std::runtime_error("Couldn't read the signature");
    // Bits rounded up to whole bytes: 256 gives 32 and a 64-byte result, 521 gives 66 and 132.
    int half = (EVP_PKEY_get_bits(m_key.get()) + 7) / 8;
    std::string raw(size_t(2 * half), '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    // Pads with leading zeros to exactly `half` bytes; without that, a short r would shift the
    // boundary at which s begins.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, half) != half
        || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + half, half) != half)
        throw std::runtime_error("Couldn't write the signature");
    return raw;
}

std::string RatesSigner::document(std::string_view payload) const
{
    // The payload goes in as a JSON string, not as a nested object, so unescaping it gives back
    // exactly the bytes that were signed.
    return JsonValue(
        JsonValue::Members {{"payload", std::string(payload)}, {"sig", Base64::encode(rawSignature(payload))}})
        .dump();
}
