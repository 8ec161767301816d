/*
 * Builds one Pango context on the first call of shared() and gives it the settings that make text
 * measure the same everywhere.
 */
#include "TextContext.h"

#include <pango/pangocairo.h>

namespace hv {

TextContext& TextContext::shared() {
    static TextContext context;
    return context;
}

TextContext::TextContext() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    pango_cairo_context_set_resolution(context_, 72.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    // The context keeps its own copy of the options.
    cairo_font_options_destroy(options);
    // Pango rounds glyph positions to whole units by default, which would shift fractional
    // advances.
    pango_context_set_round_glyph_positions(context_, FALSE);
}

TextContext::~TextContext() { g_object_unref(context_); }

}  // namespace hv
