/*
 * Logs the parent page, "(null)" when empty, ahead of the shared verdict.
 */
#include "Classes/links/LinkDataWebView.h"

namespace hv {

std::string LinkDataWebView::description() const {
    return "{LinkDataWebView: parentUrl= " + describedText(parentUrl_) + ", " + verdictDescription() + "}";
}

}  // namespace hv
