#pragma once

#include "Platform/UI/Color.h"

namespace hv {

// The two colours the program's look is built on: the pale blue-white of
// lists, pages and fields, and the deep blue of headings and of the lists
// shown inside the dark now-playing pages.
class HovraColors {
public:
    static Color paleBackground() { return Color::rgb255(243, 247, 252); }
    static Color deepBlue(double alpha = 1.0) { return Color::rgb255(23, 59, 102, alpha); }
};

}  // namespace hv
