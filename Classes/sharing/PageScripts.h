#pragma once

#include <functional>
#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/Net/URL.h"

namespace hv {

class WebView;

// The scripts the browser runs in its pages and what it makes of their
// answers. Main thread only.
class PageScripts {
public:
    // The icon names a site without touch-icon links is asked for, in order.
    static const std::vector<std::string>& fallbackIconNames();

    // A text as a script's string literal: quotes, backslashes, control
    // characters and the line and paragraph separators escaped, so no text
    // ends the literal or the script.
    static std::string stringLiteral(const std::string& text);
    // Appends the text, its line breaks as " - ", to the focused field's value.
    static std::string appendToFocusedField(const std::string& text);

    // Reads the page's touch icons and title into a bookmark record
    // ({"title", "url", "allIcons", "iconUrl" for a single icon}); nothing
    // is answered once the view is gone.
    static void readBookmark(WebView& page, const URL& address, std::function<void(const Value& bookmark)> done);
    // The icon addresses of the touch-icon script's answer: absolute ones
    // kept, others resolved against the site; the fallback names when none.
    static Value iconAddresses(const std::string& scriptAnswer, const URL& address);
};

}  // namespace hv
