/*
 * Wraps OpenSSL for SHA-1, HMAC, base64 and random bytes, and adds hexadecimal text and UUIDs.
 * Text arguments are taken as raw bytes by length, so embedded nulls count like other bytes.
 * Results are returned by value; base64Decode reports malformed input as nullopt, and makeUUID
 * formats what randomBytes gives it.
 */
#include "Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>

namespace hv::Crypto {

std::array<uint8_t, 20> sha1(const void* bytes, size_t length) {
    std::array<uint8_t, 20> digest{};
    SHA1(static_cast<const unsigned char*>(bytes), length, digest.data());
    return digest;
}

std::array<uint8_t, 20> sha1(std::string_view text) { return sha1(text.data(), text.size()); }

std::array<uint8_t, 20> hmacSha1(std::string_view key, std::string_view message) {
    std::array<uint8_t, 20> digest{};
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest.data(), &length);
    return digest;
}

std::string hexString(const uint8_t* bytes, size_t length) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0x4F becomes "4f".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string base64Encode(const void* bytes, size_t length) {
    // Each started group of 3 bytes takes 4 characters: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a terminating null, which falls on the string's own terminator.
    std::string out(4 * ((length + 2) / 3), '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  static_cast<const unsigned char*>(bytes), int(length));
    out.resize(size_t(written));
    return out;
}

std::string base64Encode(std::string_view text) { return base64Encode(text.data(), text.size()); }

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here: "TQ==" decodes to 3
    // bytes, less 2 for the padding, leaving 1.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
    out.resize(size_t(written) - padding);
    return out;
}

std::vector<uint8_t> randomBytes(size_t count) {
    std::vector<uint8_t> out(count);
    if (count != 0 && RAND_bytes(out.data(), int(count)) != 1) {
        for (auto& byte : out) byte = uint8_t(std::rand());
    }
    return out;
}

std::string makeUUID() {
    auto bytes = randomBytes(16);
    // The top four bits hold the version, 4, and the top two bits of byte 8 the variant, binary
    // 10, so the fourth group starts with 8, 9, A or B.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace hv::Crypto
