/*
 * Passes each request for a shared screen on to the application delegate and stores none itself;
 * NPviewController gives out a plain pointer that does not keep the screen alive.
 */
#include "AppSharedScreens.h"

#include "Hovra4iPadAppDelegate.h"

namespace hv {

View* AppSharedScreens::spinner() { return delegate_.spinner(); }

HVUINoTabBarController* AppSharedScreens::tabBarController() { return &delegate_.tabBarController(); }

std::shared_ptr<ViewController> AppSharedScreens::getNowPlaying() { return delegate_.getNowPlaying(); }

ViewController* AppSharedScreens::NPviewController() { return delegate_.NPviewController().get(); }

}  // namespace hv
