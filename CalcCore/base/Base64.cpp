/*
 * Converts between bytes and base64 text by way of 24-bit groups, each holding three bytes or four
 * six-bit values. Encoding pads a short last group with "="; decoding gives nothing as soon as a
 * length or character is wrong.
 */
#include "CalcCore/base/Base64.h"

#include <algorithm>
#include <cstdint>

namespace Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// "=" also gives -1, so decode refuses padding anywhere but in the last places.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string encode(std::string_view bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t count = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < count ? static_cast<unsigned char>(bytes[i + j]) : 0);
        // A group of count bytes fills count + 1 characters: the single byte "M" (0x4D) gives the
        // values 19 and 16, hence "TQ==".
        for (size_t j = 0; j < 4; ++j)
            out += j <= count ? alphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
    return out;
}

std::optional<std::string> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            bool isPadding = last && j >= 4 - padding;
            int value = isPadding ? 0 : valueOf(text[i + j]);
            if (value < 0)
                return std::nullopt;
            group = (group << 6) | uint32_t(value);
        }
        // Each "=" stands for one byte less: "TQ==" yields 3 - 2 = 1 byte.
        size_t count = last ? 3 - padding : 3;
        for (size_t j = 0; j < count; ++j)
            out += char((group >> (16 - 8 * j)) & 0xFF);
    }
    return out;
}

} // namespace Base64
