#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/FakeLibraryContent.h"

namespace hv {

// Real image files for the fake server's covers, made on the spot.
namespace FakeImages {

using Color = std::array<uint8_t, 3>;  // red, green, blue

// A picture of one colour, encoded as a PNG or a (lossy: decoded colours
// differ by a few steps) baseline JPEG.
std::string encode(FakeImageFormat format, int width, int height, Color color);
// A colour of its own for each name, every channel within 32...223.
Color colorOf(const std::string& name);
// "image/png" or "image/jpeg".
std::string contentType(FakeImageFormat format);

// Pictures that declare 16384 x 16384 pixels in a few bytes (decompression
// bombs): a decoder that believed them would take a gigabyte or more.
enum class Bomb { Gif, Bmp, Jpeg, Png };
inline constexpr int kBombEdge = 16384;
std::string bomb(Bomb kind);

}  // namespace FakeImages

}  // namespace hv
