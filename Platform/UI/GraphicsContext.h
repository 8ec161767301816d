#pragma once

#include <string>
#include <vector>

#include "Color.h"
#include "DrawnString.h"
#include "Geometry.h"

typedef struct _cairo cairo_t;

namespace hv {

class CairoSurface;
class DrawableImage;
class Font;
class Gradient;
class TextLayout;

enum class LineCap { Butt, Round, Square };
enum class BlendMode { Normal, Multiply, Screen, Exclusion, DestinationAtop, SourceAtop, Copy, Clear };

// The graphics context views draw into: the platform's drawing calls on a
// cairo context it owns. As on the platform, the current path is built,
// then consumed by a fill, a stroke or a clip; the fill and stroke colours,
// line width and blend mode are part of the saved state.
class GraphicsContext {
public:
    explicit GraphicsContext(CairoSurface& surface);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    void saveGState();
    void restoreGState();
    void translate(double x, double y);
    void scale(double sx, double sy);
    void concat(const AffineTransform& transform);

    void setFillColor(const Color& color) { state_.back().fill = color; }
    void setStrokeColor(const Color& color) { state_.back().stroke = color; }
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setBlendMode(BlendMode mode);

    void beginPath();
    void moveTo(Point p);
    void addLineTo(Point p);
    void addCurveTo(Point control1, Point control2, Point end);
    // Arc of the circle through center from startAngle to endAngle
    // (radians, clockwise on screen when clockwise is set).
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    // The platform's arc towards a corner: a line from the current point
    // and an arc of the radius tangent to the lines (current, p1) and (p1, p2).
    void addArcToPoint(Point p1, Point p2, double radius);
    void addRect(const Rect& rect);
    void addRoundedRect(const Rect& rect, double radius);
    void closePath();

    void fillPath(bool evenOdd = false);
    void strokePath();
    // Fills, then strokes the same path.
    void drawPath();
    void clip(bool evenOdd = false);
    void clipToRect(const Rect& rect);
    // Fills the rectangle on whole device pixels (alignedToPixels), so that
    // fills that share an edge meet without a seam at any scale.
    void fillRect(const Rect& rect);
    // The rectangle with its edges moved to the nearest edges of the
    // device's pixels, a side never thinner than a pixel; as it is where
    // the drawing is turned or skewed. Rectangles that share an edge keep
    // sharing it, and a pixel is either inside or outside: no seam of
    // half-covered pixels where pieces meet between pixels.
    Rect alignedToPixels(const Rect& rect) const;

    // The gradient from start (location 0) to end (location 1); extended
    // pads beyond both ends with the end colours.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, bool extended);
    // A disc fading from the inner colour at its centre to clear at its rim.
    void drawRadialFade(Point center, double radius, const Color& inner);
    // The image scaled into the rectangle; a stretchable image keeps its
    // caps and stretches its middle, on whole device pixels, its pieces
    // meeting on whole pixels too.
    void drawImage(const DrawableImage& image, const Rect& rect);
    void drawText(const TextLayout& layout, Point topLeft);
    // While a view draws, the string drawing functions note each string in
    // the view's record (nullptr: nothing is noted).
    void setStringRecord(std::vector<DrawnString>* record) { stringRecord_ = record; }
    void recordString(const std::string& text, const Rect& rect, const Font& font,
                      std::shared_ptr<const TextLayout> layout = nullptr);

    // Everything drawn until endTransparencyLayer is composited at once
    // with the alpha, as a view with alpha below 1 is.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

    cairo_t* handle() const { return cr_; }

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
    };
    void applySource(const Color& color);
    // Where the drawing is not turned or skewed: a coordinate along one
    // axis moved to the nearest pixel edge.
    bool isAxisAligned() const;
    double alignedX(double x) const;
    double alignedY(double y) const;
    double alignedPoint(double x, double y, bool alongX) const;
    void drawImageSlice(const DrawableImage& image, Rect source, Rect destination);

    cairo_t* cr_;
    std::vector<State> state_{State{}};
    std::vector<DrawnString>* stringRecord_ = nullptr;
};

}  // namespace hv
