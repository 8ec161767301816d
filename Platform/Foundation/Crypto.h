#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

// Digests, encodings and randomness, on OpenSSL's libcrypto. Any thread.
namespace Crypto {

std::array<uint8_t, 20> sha1(const void* bytes, size_t length);
std::array<uint8_t, 20> sha1(std::string_view text);
std::array<uint8_t, 20> hmacSha1(std::string_view key, std::string_view message);
std::string hexString(const uint8_t* bytes, size_t length);  // lower case, two digits a byte
std::string base64Encode(const void* bytes, size_t length);
std::string base64Encode(std::string_view text);
// Empty when the text is not base64.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);
std::vector<uint8_t> randomBytes(size_t count);
// A random (version 4) UUID in upper case with dashes, as the platform writes them.
std::string makeUUID();

}  // namespace Crypto

}  // namespace hv
