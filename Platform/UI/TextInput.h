#pragma once

#include <memory>
#include <string>

#include "View.h"

namespace hv {

// What text fields and text views share: being the first responder of
// their window (which shows the keyboard) and taking typed text.
class TextInput {
public:
    virtual ~TextInput() = default;

protected:
    // Makes the view its window's first responder and shows the keyboard,
    // or the input view in its place; false when it is in no window.
    static bool takeFocus(View& view, std::shared_ptr<View> inputView = nullptr);
    static void releaseFocus(View& view);
    // Removes the last character (a whole UTF-8 sequence).
    static void removeLastCharacter(std::string& text);
};

}  // namespace hv
