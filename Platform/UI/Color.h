#pragma once

#include <string>

namespace hv {

// A device RGB colour with alpha, components 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static Color rgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static Color rgb255(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w, double a = 1.0) { return {w, w, w, a}; }
    static Color clear() { return {}; }
    static Color black() { return white(0); }
    static Color whiteColor() { return white(1); }
    static Color darkGray() { return white(1.0 / 3); }
    static Color lightGray() { return white(2.0 / 3); }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha <= 0; }
    // "r g b a" with three decimals, for the tree dump.
    std::string description() const;
    bool operator==(const Color&) const = default;
};

}  // namespace hv
