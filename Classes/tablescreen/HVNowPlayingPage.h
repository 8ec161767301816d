#pragma once

#include <optional>
#include <string>

#include "Platform/UI/Geometry.h"

namespace hv {

// What a page of the now-playing containers answers, and the containers
// themselves for the screens pushed into them: its fixed name, its title,
// and a title a pushed screen takes as its own. A screen whose navigation
// controller is a page (a popover wrapper, the now-playing pages) is inside
// a now-playing container and uses its dark colours.
//
// The back, home and edit members are optional: a page that does not
// answer one keeps the default, which says so (nullopt, or false from
// answersToggleEdit), and its container then decides alone. Main thread
// only.
class HVNowPlayingPage {
public:
    virtual ~HVNowPlayingPage() = default;
    virtual std::string pageName() const = 0;
    virtual std::string pageTitle() const = 0;
    // nullopt when there is none.
    virtual std::optional<std::string> universalPageTitle() const = 0;
    // The content insets a table screen inside the container uses.
    virtual EdgeInsets adaptInsets(const EdgeInsets& insets) const { return insets; }

    // Edit mode: only a page that answers gets an edit button.
    virtual bool answersToggleEdit() const { return false; }
    virtual void doToggleEdit() {}
    // The edit button's spoken label for the page's present mode.
    virtual std::optional<std::string> getEditLabel() const { return std::nullopt; }
    // Whether a back action stays within the page.
    virtual std::optional<bool> canGoBack() const { return std::nullopt; }
    // One step back, or to the first level, within the page; false when
    // the page cannot go there.
    virtual std::optional<bool> goBackAnimated(bool) { return std::nullopt; }
    virtual std::optional<bool> goHomeAnimated(bool) { return std::nullopt; }
};

}  // namespace hv
