#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648 alphabet, "=" padding).
namespace Base64 {

std::string encode(std::string_view bytes);

// Strict: the length must be a multiple of four, padding only at the end, no white space or other alphabet.
std::optional<std::string> decode(std::string_view text);

} // namespace Base64
