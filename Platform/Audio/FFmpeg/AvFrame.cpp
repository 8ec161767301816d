/*
 * Allocates the frame on construction and frees it on destruction.
 */
#include "Platform/Audio/FFmpeg/AvFrame.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace hv {

AvFrame::AvFrame() : frame_(av_frame_alloc()) {}

AvFrame::~AvFrame() { av_frame_free(&frame_); }

}  // namespace hv
