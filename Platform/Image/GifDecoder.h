#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

class Image;

// GIF pictures through giflib, whose decoder hands over a frame's size
// before any of its pixels, so a frame larger than the limits is refused
// whatever the screen declares. Only the first frame is decoded: artwork
// shows no animation. Any thread.
class GifDecoder {
public:
    // Whether the bytes start with a GIF's signature (87a or 89a).
    static bool recognises(const std::vector<uint8_t>& bytes);
    // The first frame in RGBA, on a transparent screen of the size the
    // header declares (as a browser shows it); nullptr for a screen or frame
    // larger than the limits, a GIF without a frame or a colour table, or
    // one damaged or cut short within the first frame.
    static std::shared_ptr<Image> decode(const std::vector<uint8_t>& bytes);
};

}  // namespace hv
