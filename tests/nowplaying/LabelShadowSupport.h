#pragma once

#include <algorithm>

#include "Platform/UI/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"

namespace hv {

// A white label drawn alone over its shadow. The white only lightens the
// shadow, so its colour is that of the darkest opaque pixel; lying one
// point above the text, it darkens the ink's top row and leaves its bottom
// row white.
struct SeenShadow {
    Color darkest = Color::whiteColor();
    bool overTheTop = false;
    bool underTheBottom = false;
};

inline SeenShadow shadowOf(Label& label) {
    auto image = ViewRenderer::renderToImage(label);
    auto opaque = [](const Color& c) { return c.alpha > 0.5; };
    auto dark = [&](const Color& c) { return opaque(c) && std::max({c.red, c.green, c.blue}) < 0.75; };
    SeenShadow seen;
    int top = -1, bottom = -1;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            Color pixel = image->pixel(x, y);
            if (!opaque(pixel)) continue;
            if (top < 0) top = y;
            bottom = y;
            if (pixel.red + pixel.green + pixel.blue < seen.darkest.red + seen.darkest.green + seen.darkest.blue)
                seen.darkest = pixel;
        }
    }
    if (top < 0) return seen;
    seen.overTheTop = countPixels(*image, dark, {0, double(top), double(image->width()), 1}) > 0;
    seen.underTheBottom = countPixels(*image, dark, {0, double(bottom), double(image->width()), 1}) > 0;
    return seen;
}

// The label's white text stands on a shadow of that colour one point above it.
inline void expectShadowAbove(Label& label, const Color& shadow) {
    SeenShadow seen = shadowOf(label);
    EXPECT_NEAR(seen.darkest.red, shadow.red, 0.03) << seen.darkest.description();
    EXPECT_NEAR(seen.darkest.green, shadow.green, 0.03) << seen.darkest.description();
    EXPECT_NEAR(seen.darkest.blue, shadow.blue, 0.03) << seen.darkest.description();
    EXPECT_TRUE(seen.overTheTop);
    EXPECT_FALSE(seen.underTheBottom);
}

}  // namespace hv
