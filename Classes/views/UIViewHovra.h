#pragma once

#include "Platform/UI/View.h"

namespace hv {

// The view itself when it is a T (subclasses count), else the first T
// among its subviews, depth first: a subview that is a T, else what the
// subview's own search finds. nullptr when there is none.
template <class T>
T* findSubviewOfClass(View& view) {
    if (auto* match = dynamic_cast<T*>(&view)) return match;
    for (auto& subview : view.subviews()) {
        if (T* found = findSubviewOfClass<T>(*subview)) return found;
    }
    return nullptr;
}

}  // namespace hv
