#include "Screen.h"

namespace hv {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    return isLandscape() ? Rect{0, 0, kLongSide, kShortSide} : Rect{0, 0, kShortSide, kLongSide};
}

}  // namespace hv
