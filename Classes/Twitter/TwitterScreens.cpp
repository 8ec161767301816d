#include "TwitterScreens.h"

#include "Platform/UI/ViewControllerRegistry.h"
#include "TimelineViewController.h"
#include "TweetViewController.h"

namespace hv {

void TwitterScreens::registerAll() {
    ViewControllerRegistry::registerRootMaker("TimelineViewController", &TimelineViewController::initWithRootTitle);
    ViewControllerRegistry::registerDataMaker("TweetViewController", &TweetViewController::initWithData);
}

std::vector<Registration> TwitterScreens::installHooks() { return {}; }

}  // namespace hv
