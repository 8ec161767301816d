#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

class WebsiteController;

// The class name menu items use to open an address in the shared page
// (web applications of the home menu, look-ups), and the "Lookup..."
// entry of a track's context menus. Main thread only.
class BVWebView {
public:
    // The shared page, its address (an address text, or none) set on the
    // next turn of the main loop: menus never open a second browser page.
    static std::shared_ptr<WebsiteController> initWithRootTitle(const std::string& title, const Value& command);
    // The look-up entries of a track dictionary: the encyclopedia for its
    // artist, album and title, then the lyrics search.
    static Value wikiCommand(const Value& track);
    // The "Lookup..." context-menu entry holding them; nil without entries.
    static Value wikiCommandDict(const Value& track);
};

}  // namespace hv
