#pragma once

#include <vector>

#include "Geometry.h"

typedef struct _cairo_region cairo_region_t;

namespace hv {

// An area of whole pixels, kept by a cairo region as disjoint rectangles:
// what changed in a window since it was last shown, repainted and blitted
// rectangle by rectangle, so two small changes far apart cost their own
// pixels only. Copies are independent. Main thread only.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);
    ~Region();
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;

    bool isEmpty() const;
    // Adds the rectangle, rounded outward to whole pixels.
    void add(const Rect& rect);
    // Keeps only what lies inside the rectangle (rounded outward).
    void intersect(const Rect& rect);
    // Takes out the whole pixels that lie inside the rectangle (rounded inward).
    void removeInside(const Rect& rect);
    void clear();
    // The disjoint rectangles that make it up, top to bottom.
    std::vector<Rect> rectangles() const;
    // The smallest rectangle holding it.
    Rect extents() const;
    // How many pixels it covers.
    long area() const;
    bool operator==(const Region& other) const;
    // The cairo region, for GTK; nullptr while nothing was ever added.
    cairo_region_t* handle() const { return region_; }

private:
    cairo_region_t* region_ = nullptr;
};

}  // namespace hv
