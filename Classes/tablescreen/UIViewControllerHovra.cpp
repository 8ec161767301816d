/*
 * Free functions that act on views and controllers from outside: one climbs the superviews to find
 * a cell, the others move a navigation stack. showNowPlaying needs both a now-playing controller
 * and a navigation controller, and returns without effect when either is absent.
 */
#include "UIViewControllerHovra.h"

#include <algorithm>

#include "NowPlayingScreen.h"
#include "SharedScreens.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

TableViewCell* cellForSubview(View* view) {
    // The climb starts at the view itself, so a cell passed in is its own answer, and a null view
    // gives nullptr.
    for (View* at = view; at; at = at->superview()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(at)) return cell;
    }
    return nullptr;
}

void showNowPlaying(ViewController& screen) {
    SharedScreens* shared = SharedScreens::installed();
    std::shared_ptr<ViewController> nowPlaying = shared ? shared->getNowPlaying() : nullptr;
    NavigationController* navigation = screen.navigationController();
    if (!nowPlaying || !navigation) return;
    nowPlaying->setHidesBottomBarWhenPushed(true);
    if (auto* panel = dynamic_cast<NowPlayingScreen*>(nowPlaying.get());
        panel && panel->isVisible4NavigationController(*navigation))
        return;
    const auto& stack = navigation->viewControllers();
    // Compared by pointer: the same controller must not be pushed a second time while it sits
    // lower in the stack.
    if (std::find(stack.begin(), stack.end(), nowPlaying) != stack.end()) {
        navigation->popToViewController(*nowPlaying, true);
    } else {
        navigation->pushViewController(nowPlaying, true);
    }
}

void popViewControllerAnimatedYes(NavigationController& navigation) { navigation.popViewControllerAnimated(true); }

}  // namespace hv
