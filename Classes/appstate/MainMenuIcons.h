#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

class Image;

// The home menu's icons by menu id: made with the first tab of the home
// menu, filled then from the program's own pictures, and extended by icons
// loaded from the server. Before it is made, look-ups find nothing and
// stores are dropped, so the menu cells never fill a table nobody reads.
// Main thread only.
class MainMenuIcons {
public:
    // Makes the table once; later calls leave it as it is.
    static void create();
    // The icon under the id's text form (a number finds the entry under its
    // digits); nullptr for none.
    static std::shared_ptr<Image> icon(const Value& menuId);
    // Only images are stored; nil ids and other values are ignored.
    static void setIcon(const Value& image, const Value& menuId);
    static void setIcon(const std::shared_ptr<Image>& image, const std::string& menuId);

    // Forgets the table, as a restart does.
    static void resetForTesting();
};

}  // namespace hv
