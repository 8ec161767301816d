/*
 * Makes the timeline, tweet and log-in pages available by class name, and plugs the Twitter
 * manager's enabled flag into the radio browser.
 */
#include "TwitterScreens.h"

#include "Classes/browse/BVRadios.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "TimelineViewController.h"
#include "TweetViewController.h"
#include "TwitterLoginViewController.h"
#include "TwitterManager.h"

namespace hv {

void TwitterScreens::registerAll() {
    ViewControllerRegistry::registerRootMaker("TimelineViewController", &TimelineViewController::initWithRootTitle);
    ViewControllerRegistry::registerDataMaker("TweetViewController", &TweetViewController::initWithData);
    // A constructor has no address to pass on, so a lambda wraps it.
    ViewControllerRegistry::registerRootMaker(
        TwitterLoginViewController::kClassName, [](const std::string& title, const Value& command) {
            return std::make_shared<TwitterLoginViewController>(title, command);
        });
}

std::vector<Registration> TwitterScreens::installHooks() {
    std::vector<Registration> hooks;
    // The function itself is handed over, so the flag is read when the check is called, not at
    // installation.
    hooks.push_back(BVRadios::setTwitterEnabledCheck(&TwitterManager::isEnabled));
    return hooks;
}

}  // namespace hv
