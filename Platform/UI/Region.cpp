/*
 * Wraps a cairo region that is created only when the first rectangle is added, so a null handle
 * also means empty. Rectangles become whole pixels on the way in and Rects again on the way out.
 * Each object owns its handle alone: copying duplicates it, moving passes it on.
 */
#include "Region.h"

#include <cairo.h>

#include <cmath>
#include <utility>

namespace hv {

namespace {

// Far beyond any screen, and well inside the 32-bit coordinates of the
// region's arithmetic: a view scrolled far away stays representable.
constexpr double kFarthest = 1 << 29;

cairo_rectangle_int_t wholePixels(const Rect& rect) {
    // Clipped before the casts, since converting a double that does not fit an int is undefined.
    Rect r = rect.integral().intersection({-kFarthest, -kFarthest, 2 * kFarthest, 2 * kFarthest});
    return {int(r.minX()), int(r.minY()), int(r.width()), int(r.height())};
}

Rect toRect(const cairo_rectangle_int_t& r) { return {double(r.x), double(r.y), double(r.width), double(r.height)}; }

}  // namespace

Region::Region(const Rect& rect) { add(rect); }

Region::~Region() {
    if (region_) cairo_region_destroy(region_);
}

Region::Region(const Region& other) : region_(other.region_ ? cairo_region_copy(other.region_) : nullptr) {}

Region& Region::operator=(const Region& other) {
    // The copy is made first and then moved in; the temporary leaves with the old handle and
    // destroys it.
    if (this != &other) *this = Region(other);
    return *this;
}

Region::Region(Region&& other) noexcept : region_(std::exchange(other.region_, nullptr)) {}

Region& Region::operator=(Region&& other) noexcept {
    std::swap(region_, other.region_);
    return *this;
}

bool Region::isEmpty() const { return !region_ || cairo_region_is_empty(region_); }

void Region::add(const Rect& rect) {
    // The sum stops being finite as soon as one term is infinite or NaN, so one test covers all
    // four.
    if (rect.isEmpty() || !std::isfinite(rect.minX() + rect.minY() + rect.width() + rect.height())) return;
    cairo_rectangle_int_t pixels = wholePixels(rect);
    if (!region_) region_ = cairo_region_create();
    cairo_region_union_rectangle(region_, &pixels);
}

void Region::intersect(const Rect& rect) {
    if (!region_) return;
    cairo_rectangle_int_t pixels = wholePixels(rect);
    cairo_region_intersect_rectangle(region_, &pixels);
}

void Region::removeInside(const Rect& rect) {
    if (!region_ || !std::isfinite(rect.minX() + rect.minY() + rect.width() + rect.height())) return;
    // A pixel covered only in part must stay: a span from 0.5 to 3.5 shrinks to 1 to 3 and takes
    // out pixels 1 and 2.
    double x0 = std::ceil(rect.minX()), y0 = std::ceil(rect.minY());
    double x1 = std::floor(rect.maxX()), y1 = std::floor(rect.maxY());
    if (x1 <= x0 || y1 <= y0) return;
    cairo_rectangle_int_t pixels = wholePixels({x0, y0, x1 - x0, y1 - y0});
    cairo_region_subtract_rectangle(region_, &pixels);
}

// The swap in the move assignment gives the old handle to the temporary, which destroys it.
void Region::clear() { *this = Region(); }

std::vector<Rect> Region::rectangles() const {
    std::vector<Rect> rects;
    int count = region_ ? cairo_region_num_rectangles(region_) : 0;
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region_, i, &r);
        rects.push_back(toRect(r));
    }
    return rects;
}

Rect Region::extents() const {
    if (isEmpty()) return {};
    cairo_rectangle_int_t r;
    cairo_region_get_extents(region_, &r);
    return toRect(r);
}

long Region::area() const {
    long pixels = 0;
    for (const Rect& r : rectangles()) pixels += long(r.width()) * long(r.height());
    return pixels;
}

bool Region::operator==(const Region& other) const {
    // An emptied cairo region equals a null handle. Past this line both handles are set, as
    // cairo_region_equal needs here.
    if (isEmpty() || other.isEmpty()) return isEmpty() == other.isEmpty();
    return cairo_region_equal(region_, other.region_);
}

}  // namespace hv
