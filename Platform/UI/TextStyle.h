#pragma once

#include "Color.h"
#include "Geometry.h"

namespace hv {

// How text that is too long for its width breaks: wrap modes make more
// lines, the others keep one line and clip or truncate with an ellipsis.
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

enum class TextAlignment { Left, Center, Right };

// Where a line drawn in a shrunk font sits against the line of the font
// asked for: on the same baseline, centred on it, or at its top.
enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

// A copy of the text drawn under it in another colour, moved by the
// offset: the engraved or embossed look of titles on bars and headers.
struct TextShadow {
    Color color;
    Size offset;
};

inline bool wrapsLines(LineBreakMode mode) {
    return mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap;
}

}  // namespace hv
