/*
 * Turns the platform's drawing calls into cairo calls on one context. Path calls build up cairo's
 * current path, which a fill, stroke or clip then consumes. Cairo has a single source for all
 * drawing, so the fill and stroke colours live in state_ and are applied just before each use;
 * saveGState and restoreGState keep that stack in step with cairo's. Filled rectangles and
 * stretched images are first rounded to device pixels through the current matrix, so the result
 * depends on the transform set at the time of the call.
 */
#include "GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "CairoSurface.h"
#include "DrawableImage.h"
#include "Font.h"
#include "Gradient.h"
#include "TextLayout.h"

namespace hv {

namespace {

// Normal falls to the default, plain source over destination. DEST_ATOP is one of the cairo
// operators that also act outside the drawn shape, so only a clip limits its reach.
cairo_operator_t operatorFor(BlendMode mode) {
    switch (mode) {
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        default: return CAIRO_OPERATOR_OVER;
    }
}

cairo_line_cap_t capFor(LineCap cap) {
    switch (cap) {
        case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
        case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
        default: return CAIRO_LINE_CAP_BUTT;
    }
}

// Splits a length into cap, middle and cap: the caps keep their size unless
// the length is too short for both, then they shrink together.
struct Span {
    double first, middle, last;
};

Span splitSpan(double length, double firstCap, double lastCap) {
    double caps = firstCap + lastCap;
    // With length 10 and caps of 15 and 5, shrink is 0.5 and the span becomes 7.5, 0, 2.5. With
    // length 100 the same caps leave a middle of 80.
    if (caps > length && caps > 0) {
        double shrink = length / caps;
        return {firstCap * shrink, 0, lastCap * shrink};
    }
    return {firstCap, length - caps, lastCap};
}

}  // namespace

GraphicsContext::GraphicsContext(CairoSurface& surface) : cr_(cairo_create(surface.handle())) {}

GraphicsContext::~GraphicsContext() { cairo_destroy(cr_); }

void GraphicsContext::saveGState() {
    cairo_save(cr_);
    // Cairo's save knows nothing of the two colours, so they are copied here; every push must
    // match a cairo_save.
    state_.push_back(state_.back());
}

void GraphicsContext::restoreGState() {
    // The bottom entry is never popped, so state_.back() stays valid and a restore without a save
    // does nothing.
    if (state_.size() == 1) return;
    cairo_restore(cr_);
    state_.pop_back();
}

void GraphicsContext::translate(double x, double y) { cairo_translate(cr_, x, y); }
void GraphicsContext::scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }

void GraphicsContext::concat(const AffineTransform& t) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // The new matrix acts on points before those already set: after translate(10, 0), a scale by 2
    // puts x = 5 at 5 * 2 + 10 = 20.
    cairo_transform(cr_, &matrix);
}

void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(cr_, width); }
void GraphicsContext::setLineCap(LineCap cap) { cairo_set_line_cap(cr_, capFor(cap)); }
void GraphicsContext::setBlendMode(BlendMode mode) { cairo_set_operator(cr_, operatorFor(mode)); }

void GraphicsContext::beginPath() { cairo_new_path(cr_); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void GraphicsContext::addLineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }

void GraphicsContext::addCurveTo(Point c1, Point c2, Point end) {
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void GraphicsContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    // With y down, the platform's "clockwise" flag names the opposite turn
    // of what the screen shows; cairo's positive arc turns clockwise on screen.
    if (clockwise) {
        cairo_arc_negative(cr_, center.x, center.y, radius, startAngle, endAngle);
    } else {
        cairo_arc(cr_, center.x, center.y, radius, startAngle, endAngle);
    }
}

void GraphicsContext::addArcToPoint(Point p1, Point p2, double radius) {
    double x0 = 0, y0 = 0;
    // The incoming line starts at the current point, so a moveTo or another path call must come
    // first; cairo reports (0, 0) when there is none.
    cairo_get_current_point(cr_, &x0, &y0);
    // Both vectors point away from the corner p1: a back to the current point, b on to p2. The
    // sign of their cross product tells which way the path turns.
    double ax = x0 - p1.x, ay = y0 - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    double cross = ax * by - ay * bx;
    // No arc fits when a side has no length or the three points lie on one line; a plain line to
    // the corner also avoids the divisions by zero below.
    if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-9) {
        addLineTo(p1);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    // Rounding can push the dot product just past 1, where acos would give NaN.
    double halfAngle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0)) / 2;
    double tangent = radius / std::tan(halfAngle);
    Point t0{p1.x + ax * tangent, p1.y + ay * tangent}, t1{p1.x + bx * tangent, p1.y + by * tangent};
    double bisector = radius / std::sin(halfAngle);
    double mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
    // The centre lies on the corner's bisector at radius / sin(halfAngle), about 11.3 for a radius
    // of 8 at a right angle.
    Point center{p1.x + mx / ml * bisector, p1.y + my / ml * bisector};
    double start = std::atan2(t0.y - center.y, t0.x - center.x), end = std::atan2(t1.y - center.y, t1.x - center.x);
    // Ends where the arc begins, so the arc joins on without a gap.
    addLineTo(t0);
    // The arc turns the way the corner does.
    if (cross > 0) {
        cairo_arc_negative(cr_, center.x, center.y, radius, start, end);
    } else {
        // At addRoundedRect's top left corner a points down and b right, so cross is negative and
        // this branch runs: from pi to -pi/2, which cairo raises to 3 pi/2, a quarter turn.
        cairo_arc(cr_, center.x, center.y, radius, start, end);
    }
}

void GraphicsContext::addRect(const Rect& r) { cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height()); }

void GraphicsContext::addRoundedRect(const Rect& r, double radius) {
    // At most half the shorter side, so neighbouring arcs cannot overlap: a 300 by 44 rectangle
    // with radius 30 gets 22.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        addRect(r);
        return;
    }
    // Starts in the middle of the left side, a point no arc passes, and goes round by the top.
    // Each corner reads the current point the one before it left, so their order matters.
    moveTo({r.minX(), r.midY()});
    addArcToPoint({r.minX(), r.minY()}, {r.midX(), r.minY()}, radius);
    addArcToPoint({r.maxX(), r.minY()}, {r.maxX(), r.midY()}, radius);
    addArcToPoint({r.maxX(), r.maxY()}, {r.midX(), r.maxY()}, radius);
    addArcToPoint({r.minX(), r.maxY()}, {r.minX(), r.midY()}, radius);
    closePath();
}

void GraphicsContext::closePath() { cairo_close_path(cr_); }

void GraphicsContext::applySource(const Color& c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void GraphicsContext::fillPath(bool evenOdd) {
    applySource(state_.back().fill);
    // The rule stays on the context after a call, so each fill and clip sets its own.
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
}

void GraphicsContext::strokePath() {
    applySource(state_.back().stroke);
    cairo_stroke(cr_);
}

void GraphicsContext::drawPath() {
    applySource(state_.back().fill);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr_);
    strokePath();
}

void GraphicsContext::clip(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Cairo intersects this with the present clip, so a clip only ever narrows; restoring a saved
    // state is the way back to a wider one.
    cairo_clip(cr_);
}

void GraphicsContext::clipToRect(const Rect& rect) {
    beginPath();
    addRect(rect);
    clip();
}

void GraphicsContext::fillRect(const Rect& rect) {
    beginPath();
    addRect(alignedToPixels(rect));
    fillPath();
}

bool GraphicsContext::isAxisAligned() const {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    // A mirrored axis still counts as aligned, a quarter turn does not. The nonzero scales keep
    // the matrix invertible for the way back from device space.
    return matrix.xy == 0 && matrix.yx == 0 && matrix.xx != 0 && matrix.yy != 0;
}

double GraphicsContext::alignedX(double x) const { return alignedPoint(x, 0, true); }

double GraphicsContext::alignedY(double y) const { return alignedPoint(0, y, false); }

// The point in user space, its device coordinate along one axis rounded.
double GraphicsContext::alignedPoint(double x, double y, bool alongX) const {
    // At scale 2, x = 10.3 becomes 20.6 on the device, rounds to 21 and comes back as 10.5. The
    // other coordinate can be 0 because on an aligned matrix it does not affect this one.
    cairo_user_to_device(cr_, &x, &y);
    (alongX ? x : y) = std::round(alongX ? x : y);
    cairo_device_to_user(cr_, &x, &y);
    return alongX ? x : y;
}

// A side thinner than a pixel keeps one pixel, on the side its middle is nearer.
Rect GraphicsContext::alignedToPixels(const Rect& rect) const {
    if (rect.isEmpty() || !isAxisAligned()) return rect;
    auto align = [&](double low, double high, double (GraphicsContext::*aligned)(double) const) {
        // Each edge is rounded by itself, not the width: at scale 1, sides 0 to 10.4 and 10.4 to
        // 20 both meet at 10.
        double from = (this->*aligned)(low), to = (this->*aligned)(high);
        if (from != to) return std::pair{from, to};
        double pixel = std::fabs((this->*aligned)(low + 1) - (this->*aligned)(low)), middle = (low + high) / 2;
        if (pixel == 0) return std::pair{low, high};
        return middle < from ? std::pair{from - pixel, from} : std::pair{from, from + pixel};
    };
    auto [x0, x1] = align(rect.minX(), rect.maxX(), &GraphicsContext::alignedX);
    auto [y0, y1] = align(rect.minY(), rect.maxY(), &GraphicsContext::alignedY);
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, bool extended) {
    double dx = end.x - start.x, dy = end.y - start.y, length2 = dx * dx + dy * dy;
    // Equal points give no direction and would divide by zero, so nothing is drawn, even when
    // extended.
    if (length2 == 0) return;
    // User space to the pattern's: along the line is location, across it
    // anything invertible.
    cairo_matrix_t matrix;
    // The pattern's y becomes the projection onto the line, 0 at start and 1 at end. From (0, 10)
    // to (0, 30) it is y / 20 - 0.5, so y = 20 falls at 0.5.
    cairo_matrix_init(&matrix, -dy / length2, dx / length2, dx / length2, dy / length2,
                      (start.x * dy - start.y * dx) / length2, -(start.x * dx + start.y * dy) / length2);
    cairo_pattern_t* pattern = gradient.pattern();
    // The pattern belongs to the gradient and is shared by its draws, so matrix and extend are set
    // anew each time.
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, extended ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_set_source(cr_, pattern);
    // Paints the whole clip area, not a path: callers clip first to the shape they want filled.
    cairo_paint(cr_);
}

void GraphicsContext::drawRadialFade(Point center, double radius, const Color& inner) {
    if (radius <= 0) return;
    cairo_pattern_t* pattern = cairo_pattern_create_radial(center.x, center.y, 0, center.x, center.y, radius);
    cairo_pattern_add_color_stop_rgba(pattern, 0, inner.red, inner.green, inner.blue, inner.alpha);
    // The rim keeps the inner red, green and blue, so only the alpha changes along the fade.
    cairo_pattern_add_color_stop_rgba(pattern, 1, inner.red, inner.green, inner.blue, 0);
    cairo_set_source(cr_, pattern);
    // Drops any path still being built, which would otherwise be filled with the fade.
    cairo_new_path(cr_);
    cairo_arc(cr_, center.x, center.y, radius, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_pattern_destroy(pattern);
}

// A stretched image (a row's background, a slider's track) lies on whole
// pixels, its pieces meeting on them too; a picture keeps its place.
void GraphicsContext::drawImage(const DrawableImage& image, const Rect& shape) {
    int width = image.pixelWidth(), height = image.pixelHeight();
    if (width <= 0 || height <= 0 || shape.isEmpty()) return;
    // Caps beyond the pixels (or leaving no middle) are cut to what the image has.
    int left = std::clamp(image.leftCapWidth(), 0, width - 1);
    int top = std::clamp(image.topCapHeight(), 0, height - 1);
    if (left == 0 && top == 0) {
        // Without caps the whole image is one slice, stretched over the shape exactly as given,
        // with no rounding.
        drawImageSlice(image, {0, 0, double(width), double(height)}, shape);
        return;
    }
    Rect rect = alignedToPixels(shape);
    // The middle is a single pixel: a width of 21 with a left cap of 10 leaves 10 for the right.
    // An axis without a cap has no far cap either and stretches whole.
    int right = left ? width - left - 1 : 0, bottom = top ? height - top - 1 : 0;
    double pointsPerPixel = 1.0 / image.scale();
    // Caps are counted in image pixels but laid out in points: 10 pixels at scale 2 take 5 points.
    Span across = splitSpan(rect.width(), left * pointsPerPixel, right * pointsPerPixel);
    Span down = splitSpan(rect.height(), top * pointsPerPixel, bottom * pointsPerPixel);
    double sourceX[] = {0, double(left), double(width - right)}, sourceW[] = {double(left), double(width - left - right), double(right)};
    double sourceY[] = {0, double(top), double(height - bottom)}, sourceH[] = {double(top), double(height - top - bottom), double(bottom)};
    // The pieces meet on whole pixels: the caps' edges too.
    bool aligned = isAxisAligned();
    double innerX[] = {rect.minX() + across.first, rect.maxX() - across.last};
    double innerY[] = {rect.minY() + down.first, rect.maxY() - down.last};
    // Rounding could carry a cap's edge past the rectangle, giving a piece a negative size; the
    // clamp stops it at the border.
    for (double& x : innerX) x = aligned ? std::clamp(alignedX(x), rect.minX(), rect.maxX()) : x;
    for (double& y : innerY) y = aligned ? std::clamp(alignedY(y), rect.minY(), rect.maxY()) : y;
    double destX[] = {rect.minX(), innerX[0], innerX[1]},
           destW[] = {innerX[0] - rect.minX(), innerX[1] - innerX[0], rect.maxX() - innerX[1]};
    double destY[] = {rect.minY(), innerY[0], innerY[1]},
           destH[] = {innerY[0] - rect.minY(), innerY[1] - innerY[0], rect.maxY() - innerY[1]};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Neighbouring pieces use the same inner edge values, so they meet exactly. An axis
            // without caps gives empty pieces, which drawImageSlice skips.
            drawImageSlice(image, {sourceX[column], sourceY[row], sourceW[column], sourceH[row]},
                           {destX[column], destY[row], destW[column], destH[row]});
        }
    }
}

void GraphicsContext::drawImageSlice(const DrawableImage& image, Rect source, Rect destination) {
    // Also keeps the scale factors below from dividing by zero.
    if (source.isEmpty() || destination.isEmpty()) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, destination.minX(), destination.minY(), destination.width(), destination.height());
    // The paint below would cover everything the clip allows, so the clip confines it to this
    // piece.
    cairo_clip(cr_);
    cairo_translate(cr_, destination.minX(), destination.minY());
    cairo_scale(cr_, destination.width() / source.width(), destination.height() / source.height());
    // Must follow the translate and scale, as cairo fixes the source to the matrix in force now.
    // The negative offset brings the slice's corner onto the destination's.
    cairo_set_source_surface(cr_, image.surface().handle(), -source.minX(), -source.minY());
    // Sampling at the slice's edge repeats its own border pixels, never
    // the neighbouring slice's or nothing.
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::drawText(const TextLayout& layout, Point topLeft) {
    // The context's source may still be a stroke colour or a gradient from an earlier call.
    applySource(state_.back().fill);
    layout.draw(cr_, topLeft);
}

void GraphicsContext::recordString(const std::string& text, const Rect& rect, const Font& font,
                                   std::shared_ptr<const TextLayout> layout) {
    if (!stringRecord_) return;
    // Notes the fill colour of this moment, so a caller sets the colour before recording. Nothing
    // is drawn here.
    stringRecord_->push_back(
        {text, rect, font.familyName(), font.pointSize(), font.isBold(), state_.back().fill, std::move(layout)});
}

void GraphicsContext::beginTransparencyLayer() {
    saveGState();
    // Drawing now goes to a group of its own. Every saveGState made inside the layer must be
    // restored before endTransparencyLayer, or the pop below meets the wrong state.
    cairo_push_group(cr_);
}

void GraphicsContext::endTransparencyLayer(double alpha) {
    cairo_pop_group_to_source(cr_);
    // The alpha applies once to the finished group: at 0.5, two overlapping opaque shapes do not
    // show through each other.
    cairo_paint_with_alpha(cr_, alpha);
    // Comes after the paint, so the group is composited under the clip and blend mode from before
    // the layer; it also drops the group as source and brings back both colours.
    restoreGState();
}

}  // namespace hv
