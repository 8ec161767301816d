#include "JpegSegments.h"

namespace hv {

namespace {

constexpr uint8_t kMarkerStart = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kDefineHuffmanTables = 0xC4;
constexpr int kSymbolsPerTable = 256;

}  // namespace

bool JpegSegments::huffmanTablesFit(const std::vector<uint8_t>& bytes) {
    // The decoder takes any number of 0xFF fill bytes before a marker code,
    // the first one included.
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == kMarkerStart) ++at;
    if (at == 0 || at >= bytes.size() || bytes[at] != kStartOfImage) return true;
    ++at;
    // Segments carry their length; between them lie fill bytes and, after
    // a scan's header, its entropy-coded data, in which a 0xFF is always
    // followed by 0 or a restart marker. So stepping over the bytes that
    // start no marker finds every segment the decoder reads.
    while (at + 1 < bytes.size()) {
        uint8_t marker = bytes[at + 1];
        if (bytes[at] != kMarkerStart || marker == kMarkerStart) {
            ++at;
        } else if (marker == kEndOfImage) {
            return true;
        } else if (takesNoLength(marker)) {
            at += 2;
        } else {
            if (marker == kDefineHuffmanTables && !segmentTablesFit(bytes, at + 2)) return false;
            if (at + 3 >= bytes.size()) return true;
            at += 2 + (size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
        }
    }
    return true;
}

bool JpegSegments::segmentTablesFit(const std::vector<uint8_t>& bytes, size_t at) {
    // The decoder reads zeros past the end of the bytes.
    auto byteAt = [&](size_t i) { return i < bytes.size() ? bytes[i] : uint8_t(0); };
    long left = long(byteAt(at) << 8 | byteAt(at + 1)) - 2;
    size_t table = at + 2;
    while (left > 0 && table < bytes.size()) {
        uint8_t kind = byteAt(table);
        // A class above 1 or a slot above 3 is refused before any table is built.
        if (kind >> 4 > 1 || (kind & 15) > 3) return true;
        int codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += byteAt(table + i);
        if (codes > kSymbolsPerTable) return false;
        table += 17 + size_t(codes);
        left -= 17 + codes;
    }
    return true;
}

bool JpegSegments::takesNoLength(uint8_t marker) {
    // A stuffed zero, a restart (0xD0 to 0xD7), the start of the image and
    // the temporary marker stand alone.
    return marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == kStartOfImage || marker == 0x01;
}

}  // namespace hv
