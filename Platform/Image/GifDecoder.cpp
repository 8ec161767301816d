#include "GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "DecodeLimits.h"
#include "Image.h"

namespace hv {

namespace {

// The bytes giflib reads from, and how far it came.
struct GifSource {
    const std::vector<uint8_t>& bytes;
    size_t read = 0;
};

// Fewer bytes than asked for (the file cut short) fail giflib's read.
int readGifBytes(GifFileType* gif, GifByteType* into, int count) {
    auto& source = *static_cast<GifSource*>(gif->UserData);
    size_t given = std::min(size_t(std::max(count, 0)), source.bytes.size() - source.read);
    std::memcpy(into, source.bytes.data() + source.read, given);
    source.read += given;
    return int(given);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Reads up to the first frame's descriptor, keeping the transparent colour
// of a graphic control extension met on the way. False for a file that ends,
// or is damaged, before a frame.
bool readToFirstFrame(GifFileType* gif, int& transparentColour) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
        if (record != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparentColour = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
}

// The frame's rows in the order they are stored: an interlaced frame in four
// passes (every eighth row from 0, every eighth from 4, every fourth from 2,
// every second from 1).
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int kFirst[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kFirst[pass]; y < height; y += kStep[pass]) order.push_back(y);
    return order;
}

// The screen the first frame is painted on, transparent where the frame
// does not reach.
struct GifScreen {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    GifScreen(int screenWidth, int screenHeight)
        : width(screenWidth), height(screenHeight), pixels(size_t(screenWidth) * size_t(screenHeight) * 4, 0) {}

    // One decoded row of the frame's colour indexes, at its place: what
    // falls outside the screen, the transparent colour and indexes past the
    // colour table leave the screen as it is.
    void paint(const std::vector<GifPixelType>& indexes, int y, const GifImageDesc& frame,
               const ColorMapObject& colours, int transparentColour) {
        if (y >= height) return;
        for (int x = frame.Left; x < std::min(width, frame.Left + frame.Width); ++x) {
            int index = indexes[size_t(x - frame.Left)];
            if (index == transparentColour || index >= colours.ColorCount) continue;
            uint8_t* pixel = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const GifColorType& colour = colours.Colors[index];
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    }
};

}  // namespace

bool GifDecoder::recognises(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 6 &&
           (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

std::shared_ptr<Image> GifDecoder::decode(const std::vector<uint8_t>& bytes) {
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readGifBytes, &error));
    if (!gif || !DecodeLimits::admitsSize(gif->SWidth, gif->SHeight)) return nullptr;
    int transparentColour = NO_TRANSPARENT_COLOR;
    if (!readToFirstFrame(gif.get(), transparentColour)) return nullptr;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !DecodeLimits::admitsSize(frame.Width, frame.Height)) return nullptr;
    GifScreen screen(gif->SWidth, gif->SHeight);
    std::vector<GifPixelType> indexes(size_t(frame.Width));
    for (int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif.get(), indexes.data(), frame.Width) == GIF_ERROR) return nullptr;
        screen.paint(indexes, frame.Top + y, frame, *colours, transparentColour);
    }
    return std::make_shared<Image>(screen.width, screen.height, std::move(screen.pixels));
}

}  // namespace hv
