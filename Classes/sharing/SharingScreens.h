#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"

namespace hv {

class ViewController;

// The sharing screens made by class name ("BVWebView", "FBWebsiteView",
// "HVBookmarkSelector", "HVShareMailComposer") and the hooks through which
// the layers below reach the browser: the encyclopedia look-ups of the list
// screens, the web links of server menu rows.
class SharingScreens {
public:
    static void registerAll();
    [[nodiscard]] static std::vector<Registration> installHooks();
    // The help screen's own page for a link: the earlier page reused, else
    // a new one (never the shared page).
    static std::shared_ptr<ViewController> helpPage(const std::string& link, std::shared_ptr<ViewController> reused);
};

}  // namespace hv
