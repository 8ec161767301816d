#pragma once

#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/View.h"

namespace hv {

// The first of the view's gesture recognisers of a kind (subclasses count);
// nullptr when it has none.
template <class Recognizer>
Recognizer* firstGestureRecognizer(const View& view) {
    for (auto& recognizer : view.gestureRecognizers()) {
        if (auto* match = dynamic_cast<Recognizer*>(recognizer.get())) return match;
    }
    return nullptr;
}

inline TapGestureRecognizer* tapGestureRecognizer(const View& view) {
    return firstGestureRecognizer<TapGestureRecognizer>(view);
}

inline PinchGestureRecognizer* pinchGestureRecognizer(const View& view) {
    return firstGestureRecognizer<PinchGestureRecognizer>(view);
}

inline LongPressGestureRecognizer* longPressGestureRecognizer(const View& view) {
    return firstGestureRecognizer<LongPressGestureRecognizer>(view);
}

}  // namespace hv
