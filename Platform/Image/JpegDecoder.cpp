#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

// clang-format off: jpeglib.h needs the declarations of <cstdio>, jerror.h those of jpeglib.h.
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "DecodeLimits.h"
#include "Image.h"

namespace hv {

namespace {

// More scans than any encoder writes. A progressive picture may hold
// thousands of tiny ones, and each has the decoder go over every block.
constexpr int kMostScans = 100;
// What decoding takes besides the coefficients: tables and rows.
constexpr long kDecoderState = 4 * 1024 * 1024;

// libjpeg's error manager (the library finds it through the decoder's err
// pointer, so it comes first), then where a refusal goes back to.
struct JpegRefusal {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
};

// Instead of libjpeg's own, which ends the process.
[[noreturn]] void refuseJpeg(j_common_ptr decoder) {
    std::longjmp(reinterpret_cast<JpegRefusal*>(decoder->err)->resume, 1);
}

// The warnings after which libjpeg goes on with pixels it made up (grey, or
// blocks repeated) where the data was missing or wrong. The bytes ending
// before the end-of-image marker is one: the file was cut short, and a
// picture of several scans may have lost its last ones whole, left blocky.
bool madeUpPixels(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC: return true;
    default: return false;
    }
}

// libjpeg's own prints every warning to stderr. Damaged data refuses the
// picture; the rest (quirks that leave the pixels whole, traces) is dropped.
void judgeJpegMessage(j_common_ptr decoder, int level) {
    if (level < 0 && madeUpPixels(decoder->err->msg_code)) refuseJpeg(decoder);
}

void limitJpegScans(j_common_ptr decoder) {
    if (reinterpret_cast<j_decompress_ptr>(decoder)->input_scan_number > kMostScans) refuseJpeg(decoder);
}

// A picture of several scans keeps every coefficient of its components (at
// most four, two bytes each) until the last scan; libjpeg refuses one that
// would take more, instead of asking for it.
long memoryBound(const jpeg_decompress_struct& decoder) {
    // A component is kept in whole units of up to 32 x 32 pixels.
    long paddedPixels = (long(decoder.image_width) + 32) * (long(decoder.image_height) + 32);
    return kDecoderState + paddedPixels * 4 * long(sizeof(JCOEF));
}

// Adobe's programs write a JPEG's inks inverted (255 is no ink), which
// libjpeg hands over as they are: each colour's light is its value dimmed by
// the black's.
void inksToRgba(std::vector<uint8_t>& pixels) {
    for (size_t at = 0; at + 3 < pixels.size(); at += 4) {
        unsigned black = pixels[at + 3];
        for (size_t channel = at; channel < at + 3; ++channel)
            pixels[channel] = uint8_t((pixels[channel] * black + 127) / 255);
        pixels[at + 3] = 255;
    }
}

// One picture's decoding: libjpeg's state, which its callbacks reach, and
// the pixels made.
struct JpegDecoding {
    jpeg_decompress_struct decoder{};
    JpegRefusal refusal{};
    jpeg_progress_mgr progress{};
    bool created = false;
    std::vector<uint8_t> pixels;

    JpegDecoding() = default;
    JpegDecoding(const JpegDecoding&) = delete;
    JpegDecoding& operator=(const JpegDecoding&) = delete;
    ~JpegDecoding() {
        if (created) jpeg_destroy_decompress(&decoder);
    }
};

// A refusal jumps back to the setjmp below, past libjpeg's frames and the
// callbacks above, none of which holds an object to destroy; what outlives
// it is in `decoding`, outside this function.
bool readJpeg(JpegDecoding& decoding, const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct& decoder = decoding.decoder;
    decoder.err = jpeg_std_error(&decoding.refusal.manager);
    decoding.refusal.manager.error_exit = refuseJpeg;
    decoding.refusal.manager.emit_message = judgeJpegMessage;
    if (setjmp(decoding.refusal.resume)) return false;
    jpeg_create_decompress(&decoder);
    decoding.created = true;
    decoding.progress.progress_monitor = limitJpegScans;
    decoder.progress = &decoding.progress;
    jpeg_mem_src(&decoder, bytes.data(), bytes.size());
    jpeg_read_header(&decoder, TRUE);
    if (!DecodeLimits::admitsSize(decoder.image_width, decoder.image_height)) return false;
    bool inks = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    decoder.out_color_space = inks ? JCS_CMYK : JCS_EXT_RGBA;
    decoder.mem->max_memory_to_use = memoryBound(decoder);
    jpeg_start_decompress(&decoder);
    size_t rowBytes = size_t(decoder.output_width) * 4;
    decoding.pixels.resize(rowBytes * decoder.output_height);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = decoding.pixels.data() + size_t(decoder.output_scanline) * rowBytes;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    if (inks) inksToRgba(decoding.pixels);
    return true;
}

}  // namespace

bool JpegDecoder::recognises(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::shared_ptr<Image> JpegDecoder::decode(const std::vector<uint8_t>& bytes) {
    JpegDecoding decoding;
    if (!readJpeg(decoding, bytes)) return nullptr;
    return std::make_shared<Image>(int(decoding.decoder.output_width), int(decoding.decoder.output_height),
                                   std::move(decoding.pixels));
}

}  // namespace hv
