/*
 * Builds a cairo linear pattern once and holds a reference to it until destruction.
 */
#include "Gradient.h"

#include <cairo.h>

#include <algorithm>

namespace hv {

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<double>& locations)
    : pattern_(cairo_pattern_create_linear(0, 0, 0, 1)) {
    // Unpaired entries are dropped: three colours with two locations give two stops.
    size_t count = std::min(colors.size(), locations.size());
    for (size_t i = 0; i < count; ++i) {
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern_, locations[i], c.red, c.green, c.blue, c.alpha);
    }
}

Gradient::~Gradient() { cairo_pattern_destroy(pattern_); }

}  // namespace hv
