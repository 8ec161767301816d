#pragma once

#include <string>

#include "Platform/UI/Label.h"

namespace hv {

// Whether a label of the tree shows the text.
inline bool showsText(View& view, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(&view); label && label->text() == text) return true;
    for (auto& child : view.subviews())
        if (showsText(*child, text)) return true;
    return false;
}

}  // namespace hv
