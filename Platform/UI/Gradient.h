#pragma once

#include <vector>

#include "Color.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace hv {

// A linear gradient of colour stops in device RGB, built once and drawn
// between any two points. Stop i is colour i at location i; the locations
// need not ascend.
class Gradient {
public:
    Gradient(const std::vector<Color>& colors, const std::vector<double>& locations);
    ~Gradient();
    Gradient(const Gradient&) = delete;
    Gradient& operator=(const Gradient&) = delete;

    // The pattern runs from (0, 0) at location 0 to (0, 1) at location 1;
    // the context maps it onto the points it is drawn between.
    cairo_pattern_t* pattern() const { return pattern_; }

private:
    cairo_pattern_t* pattern_;
};

}  // namespace hv
