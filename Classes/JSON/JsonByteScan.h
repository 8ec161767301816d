#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Finding the end of a run of plain string bytes, eight bytes per step: the
// reader and the writer spend most of their time in string contents. Any
// thread.
namespace hv::json_scan {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes, the first in the lowest lane, so that borrows in the tests
// below only run from a flagged lane towards later ones.
inline uint64_t load(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// High bit of each lane holding `byte` (exact for the lowest such lane).
inline uint64_t lanesEqual(uint64_t word, unsigned char byte) {
    uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x;
}

// High bit of each lane below 0x20 (exact for the lowest such lane).
inline uint64_t lanesControl(uint64_t word) { return (word - kOnes * 0x20) & ~word; }

inline const char* firstLane(const char* p, uint64_t mask) { return p + std::countr_zero(mask) / 8; }

// The first quotation mark, backslash, control byte or byte >= 0x80 in
// [p, end), or end: what the reader and the writer must look at in a string.
inline const char* findStringStop(const char* p, const char* end) {
    for (; end - p >= 8; p += 8) {
        uint64_t word = load(p);
        uint64_t mask = (lanesEqual(word, '"') | lanesEqual(word, '\\') | lanesControl(word) | word) & kHighBits;
        if (mask) return firstLane(p, mask);
    }
    for (; p != end; ++p) {
        unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) return p;
    }
    return end;
}

}  // namespace hv::json_scan
