/*
 * Formats a colour as text, such as "1.000 1.000 1.000 0.500" for half-transparent white.
 */
#include "Color.h"

#include <cstdio>

namespace hv {

std::string Color::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f", red, green, blue, alpha);
    return text;
}

}  // namespace hv
