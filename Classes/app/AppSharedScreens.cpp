/*
 * Passes each request for a shared screen or control on to the application delegate and keeps only
 * a reference, so the delegate must outlive this object.
 */
#include "AppSharedScreens.h"

#include "Hovra4iPadAppDelegate.h"

namespace hv {

View* AppSharedScreens::spinner() { return delegate_.spinner(); }

HVUINoTabBarController* AppSharedScreens::tabBarController() { return &delegate_.tabBarController(); }

std::shared_ptr<ViewController> AppSharedScreens::getNowPlaying() { return delegate_.getNowPlaying(); }

// The bare pointer does not keep the controller alive.
ViewController* AppSharedScreens::NPviewController() { return delegate_.NPviewController().get(); }

std::shared_ptr<SearchBar> AppSharedScreens::searchBar() { return delegate_.searchBar(); }

std::shared_ptr<BarButtonItem> AppSharedScreens::globalSearchButton() { return delegate_.globalSearchButton(); }

}  // namespace hv
