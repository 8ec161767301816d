/*
 * Ties the Facebook screens to the rest of the program. One step registers a maker under each
 * class name; the other installs two hooks and hands the caller what their setters returned.
 */
#include "FacebookScreens.h"

#include "Classes/browse/BVRadios.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/sharing/FBWebsiteView.h"
#include "FBLoginViewController.h"
#include "FBShareController.h"
#include "HVFacebook.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

void FacebookScreens::registerAll() {
    ViewControllerRegistry::registerRootMaker("FBLoginViewController", [](const std::string& title, const Value& command) {
        return std::make_shared<FBLoginViewController>(title, command);
    });
    ViewControllerRegistry::registerDataMaker(
        "FBShareController", [](const Value& item) { return FBShareController::initWithData(item); });
}

std::vector<Registration> FacebookScreens::installHooks() {
    std::vector<Registration> hooks;
    hooks.push_back(BVRadios::setFacebookEnabledCheck(&HVFacebook::isEnabled));
    hooks.push_back(FBWebsiteView::setPostComposer([](FBWebsiteView&) {
        // The track is looked up when the composer runs, not when the hook is installed; with no
        // current player the dialog gets a nil Value.
        HVPlayer* player = HVPlayer::currentPlayer();
        FBShareController::createFacebookPostDialog(player ? player->currentTrack() : Value());
    }));
    return hooks;
}

}  // namespace hv
