#include "TextInput.h"

#include "Keyboard.h"
#include "Window.h"

namespace hv {

bool TextInput::takeFocus(View& view, std::shared_ptr<View> inputView) {
    Window* window = view.window();
    if (!window) return false;
    if (View* previous = window->firstResponder(); previous && previous != &view) {
        if (!previous->resignFirstResponder()) return false;
    }
    window->setFirstResponder(&view);
    Keyboard::shared().show(std::move(inputView), window);
    return true;
}

void TextInput::releaseFocus(View& view) {
    Window* window = view.window();
    if (window && window->firstResponder() == &view) window->setFirstResponder(nullptr);
    Keyboard::shared().hide();
}

void TextInput::removeLastCharacter(std::string& text) {
    while (!text.empty()) {
        bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
        text.pop_back();
        if (!continuation) break;
    }
}

}  // namespace hv
