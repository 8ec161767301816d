/*
 * Fills ViewControllerRegistry with functions that build the library screens by class name. A root
 * maker gets a title and a command, a criterion maker gets a title, a criterion and a sort order,
 * and a name can have one of each kind. Screens whose constructors fit go through the two
 * templates, and the others get a lambda calling their own init function. The hooks for context
 * menus and the set-up window are installed separately, and their registrations go to the caller.
 */
#include "BrowseScreens.h"

#include "BVAlbumsPad.h"
#include "BVArtists.h"
#include "BVFavorites.h"
#include "BVGenres.h"
#include "BVGlobalSearchPad.h"
#include "BVMenuPad.h"
#include "BVMusicFolder.h"
#include "BVNewMusicPad.h"
#include "BVPlaylists.h"
#include "BVPlaylistsTracks.h"
#include "BVRadios.h"
#include "BVSearchPad.h"
#include "BVTracksPad.h"
#include "BVXML.h"
#include "MenuContextScreens.h"
#include "MenuSetupWindows.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

namespace {

// Screen is fixed at compile time and className is just the lookup key, so the two may differ:
// "BVTracks" below builds a BVTracksPad. Screen needs a constructor taking title, criterion and
// sort order.
template <class Screen>
void registerCriterion(const char* className) {
    ViewControllerRegistry::registerCriterionMaker(
        className, [](const std::string& title, const Value& criterion, int sortOrder) {
            return std::make_shared<Screen>(title, criterion, sortOrder);
        });
}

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
    registerRoot<BVPlaylists>("BVPlaylists");
    registerRoot<BVMusicFolder>("BVMusicFolder");
    ViewControllerRegistry::registerRootMaker("BVFavorites", [](const std::string& title, const Value& command) {
        return BVFavorites::initWithRootTitle(title, command);
    });
    registerRoot<BVNewMusicPad>("BVNewMusicPad");
    // Every album screen is the tablet's, whichever name makes it.
    for (const char* albums : {"BVAlbums", "BVAlbumsPad"}) {
        // Both names get both makers, four registrations in all. The lambdas capture nothing, so
        // they don't depend on the loop variable.
        ViewControllerRegistry::registerRootMaker(albums, [](const std::string& title, const Value& command) {
            return BVAlbums::initWithRootTitle<BVAlbumsPad>(title, command);
        });
        // A server menu's parameters: the screen keeps the criterion keys.
        ViewControllerRegistry::registerCriterionMaker(
            albums, [](const std::string& title, const Value& criterion, int sortOrder) {
                return BVAlbums::initWithTitle<BVAlbumsPad>(title, criterion, sortOrder, true);
            });
    }
    // These two names already have root makers above. Which kind of maker is asked decides whether
    // the screen starts from a command or from a criterion.
    registerCriterion<BVArtists>("BVArtists");
    registerCriterion<BVMusicFolder>("BVMusicFolder");
    // Every track list of an album or criterion is the tablet's.
    registerCriterion<BVTracksPad>("BVTracks");
    registerCriterion<BVTracksPad>("BVTracksPad");
    registerCriterion<BVPlaylistsTracks>("BVPlaylistsTracks");
    registerRoot<BVRadios>("BVRadios");
    // A plug-in's top level: the home menu's command word is the plug-in's.
    ViewControllerRegistry::registerRootMaker("BVXML", [](const std::string& title, const Value& command) {
        // BVXML takes its command as a string, not a Value, so registerRoot doesn't fit. The sort
        // order is left at its default, kServerOrderSort.
        return std::make_shared<BVXML>(title, command.stringValue());
    });
    ViewControllerRegistry::registerRootMaker("BVMenuPad", [](const std::string& title, const Value& command) {
        return BVMenu::initWithRootTitle<BVMenuPad>(title, command);
    });
    // The searches behind the search bar, made once at launch.
    registerRoot<BVSearchPad>("BVSearchPad");
    ViewControllerRegistry::registerRootMaker("BVGlobalSearchPad", [](const std::string& title, const Value& command) {
        return BVGlobalSearchPad::initWithRootTitle(title, command);
    });
}

// The caller has to keep the returned registrations for as long as the hooks should stand.
std::vector<Registration> BrowseScreens::installHooks() {
    std::vector<Registration> hooks;
    hooks.push_back(MenuContextScreens::installShared());
    hooks.push_back(MenuSetupWindows::installShared());
    return hooks;
}

}  // namespace hv
