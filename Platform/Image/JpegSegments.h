#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hv {

// A look at a JPEG's marker segments before its bytes reach the decoder.
// Debian's stb_image (2.27) builds a Huffman table from its 16 code counts
// without checking that they add up to no more than the 256 symbols a table
// holds, and writes past the table when they do. No encoder makes such a
// table; a hostile artwork server can.
class JpegSegments {
public:
    // False when the bytes are a JPEG holding a Huffman table of more than
    // 256 codes, wherever the decoder would meet it (before or between the
    // scans); true for anything else, JPEG or not.
    static bool huffmanTablesFit(const std::vector<uint8_t>& bytes);

private:
    // The tables of the segment whose length field is at `at`, read as the
    // decoder reads them (past the segment's end when its length lies).
    static bool segmentTablesFit(const std::vector<uint8_t>& bytes, size_t at);
    static bool takesNoLength(uint8_t marker);
};

}  // namespace hv
