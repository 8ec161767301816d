#include "BrowseScreens.h"

#include "BVArtists.h"
#include "BVGenres.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

namespace {

template <class Screen>
void registerRoot(const char* className) {
    ViewControllerRegistry::registerRootMaker(className, [](const std::string& title, const Value& command) {
        return std::make_shared<Screen>(title, command);
    });
}

}  // namespace

void BrowseScreens::registerAll() {
    registerRoot<BVArtists>("BVArtists");
    registerRoot<BVGenres>("BVGenres");
}

}  // namespace hv
