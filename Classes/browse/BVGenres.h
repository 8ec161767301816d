#pragma once

#include <string>

#include "BVCatalogueScreen.h"

namespace hv {

// The genres of the library: the shared genre list; a genre leads to its
// artists. Main thread only.
class BVGenres : public BVCatalogueScreen {
public:
    // The root screen (the command is not used).
    BVGenres(const std::string& title, const Value& command);

    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
};

}  // namespace hv
