#pragma once

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace hv {

// A font of a family at a size in points. The system font is Liberation
// Sans, metrically the same as Helvetica and Arial, so measured sizes are
// the same on every machine with Debian's fonts-liberation2.
class Font {
public:
    Font(const std::string& family, double pointSize, bool bold);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static std::shared_ptr<Font> systemFontOfSize(double pointSize);
    static std::shared_ptr<Font> boldSystemFontOfSize(double pointSize);
    static std::shared_ptr<Font> fontWithName(const std::string& family, double pointSize);
    static constexpr const char* kSystemFamily = "Liberation Sans";

    const std::string& familyName() const { return family_; }
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    std::shared_ptr<Font> fontWithSize(double pointSize) const;
    // Ascent plus descent of the font's lines, in points.
    double lineHeight() const;
    const PangoFontDescription* description() const { return description_; }

private:
    std::string family_;
    double pointSize_;
    bool bold_;
    PangoFontDescription* description_;
    // Measured on first use: a font never changes once made.
    mutable double lineHeight_ = -1;
};

}  // namespace hv
