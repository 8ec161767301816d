/*
 * Maps each navigation type to fixed text; the switch has no default label, and a value outside
 * the enumerators gets "other", so the result is never null.
 */
#include "WebNavigationType.h"

namespace hv {

const char* webNavigationTypeName(WebNavigationType type) {
    switch (type) {
        case WebNavigationType::LinkClicked: return "link clicked";
        case WebNavigationType::FormSubmitted: return "form submitted";
        case WebNavigationType::BackForward: return "back/forward";
        case WebNavigationType::Reload: return "reload";
        case WebNavigationType::FormResubmitted: return "form resubmitted";
        case WebNavigationType::Other: return "other";
    }
    return "other";
}

}  // namespace hv
