/*
 * Encodes the bytes in one piece, then copies the text in groups of four to put in the line
 * breaks.
 */
#include "Classes/Twitter/Libraries/NSData_Base64.h"

#include "Platform/Foundation/Crypto.h"

namespace hv {

std::string base64EncodingWithLineLength(std::span<const uint8_t> bytes, unsigned lineLength) {
    std::string encoded = Crypto::base64Encode(bytes.data(), bytes.size());
    if (lineLength == 0) return encoded;
    std::string out;
    out.reserve(encoded.size() + encoded.size() / lineLength + 1);
    unsigned onLine = 0;
    for (size_t group = 0; group < encoded.size(); group += 4) {
        out.append(encoded, group, 4);
        onLine += 4;
        // Groups are not split, so a length of 6 breaks after 8 characters.
        if (onLine >= lineLength) {
            out += '\n';
            onLine = 0;
        }
    }
    return out;
}

}  // namespace hv
