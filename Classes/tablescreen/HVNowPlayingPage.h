#pragma once

#include <optional>
#include <string>

#include "Platform/UI/Geometry.h"

namespace hv {

// What a page of the now-playing containers answers, and the containers
// themselves for the screens pushed into them: its fixed name, its title,
// and a title a pushed screen takes as its own. A screen whose navigation
// controller is a page (a popover wrapper, the now-playing pages) is inside
// a now-playing container and uses its dark colours. Main thread only.
class HVNowPlayingPage {
public:
    virtual ~HVNowPlayingPage() = default;
    virtual std::string pageName() const = 0;
    virtual std::string pageTitle() const = 0;
    // nullopt when there is none.
    virtual std::optional<std::string> universalPageTitle() const = 0;
    // The content insets a table screen inside the container uses.
    virtual EdgeInsets adaptInsets(const EdgeInsets& insets) const { return insets; }
};

}  // namespace hv
