#pragma once

#include <optional>
#include <vector>

#include "Color.h"
#include "Geometry.h"

namespace hv {

// The layer properties views use: rounded corners (which also round the
// clip of a view that clips to its bounds), a border, a shadow (along the
// shadow path when one is given, else the bounds) and rasterising.
struct LayerStyle {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    std::optional<Rect> shadowPath;
    bool shouldRasterize = false;
};

}  // namespace hv
