/*
 * Wraps a Pango font description that each Font creates, owns and frees, which is why a Font
 * cannot be copied. The factories make a new object at every call, and fontWithSize keeps the
 * family and weight.
 */
#include "Font.h"

#include <pango/pango.h>

#include "TextLayout.h"

namespace hv {

Font::Font(const std::string& family, double pointSize, bool bold)
    : family_(family), pointSize_(pointSize), bold_(bold), description_(pango_font_description_new()) {
    pango_font_description_set_family(description_, family.c_str());
    // At the 72 dpi of the text context one point is one pixel.
    pango_font_description_set_absolute_size(description_, pointSize * PANGO_SCALE);
    // Only the two weights are told apart, matching the flag that isBold reports.
    pango_font_description_set_weight(description_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
}

Font::~Font() { pango_font_description_free(description_); }

std::shared_ptr<Font> Font::systemFontOfSize(double pointSize) {
    return std::make_shared<Font>(kSystemFamily, pointSize, false);
}

std::shared_ptr<Font> Font::boldSystemFontOfSize(double pointSize) {
    return std::make_shared<Font>(kSystemFamily, pointSize, true);
}

std::shared_ptr<Font> Font::fontWithName(const std::string& family, double pointSize) {
    return std::make_shared<Font>(family, pointSize, false);
}

std::shared_ptr<Font> Font::fontWithSize(double pointSize) const {
    return std::make_shared<Font>(family_, pointSize, bold_);
}

double Font::lineHeight() const {
    // A negative height means not yet measured; the first call lays out an empty text in this font
    // and keeps the result for later calls.
    if (lineHeight_ < 0) lineHeight_ = TextLayout("", *this).size().height;
    return lineHeight_;
}

}  // namespace hv
