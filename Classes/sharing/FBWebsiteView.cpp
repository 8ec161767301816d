/*
 * Shows the Facebook mobile site in its own page and passes taps on the compose button to a
 * function installed from outside. Each time the page is about to appear, its address is checked
 * against the site's host to decide whether the root has to be loaded. One composer serves all
 * such pages and is looked up at the tap, so it may be installed after a page is made.
 */
#include "FBWebsiteView.h"

#include "Classes/links/ServiceAddresses.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/UI/BarButtonItem.h"
#include "WebAddressRules.h"

namespace hv {

namespace {

// Made on first use, so it is ready whatever order the program's files are initialised in.
HookSlot<FBWebsiteView::PostComposer>& postComposer() {
    static HookSlot<FBWebsiteView::PostComposer> slot;
    return slot;
}

// The mobile site's host (and port), as the page's addresses name it.
std::string facebookAuthority() {
    std::string site = ServiceAddresses::address(ServiceRole::Facebook);
    size_t scheme = site.find("://");
    // The 3 skips "://". Nothing after the host is cut off, so the configured address must not
    // carry a path.
    return scheme == std::string::npos ? site : site.substr(scheme + 3);
}

}  // namespace

std::shared_ptr<FBWebsiteView> FBWebsiteView::initWithRootTitle(const std::string&, const Value&) {
    return std::make_shared<FBWebsiteView>();
}

Registration FBWebsiteView::setPostComposer(PostComposer composer) {
    return postComposer().install(std::move(composer));
}

// Whenever no page of the site is loaded, its root shows.
void FBWebsiteView::viewWillAppear(bool animated) {
    std::optional<URL> shown = currentAddress();
    // Only the host is compared, so a page reached by browsing within the site is kept.
    if (!shown || !WebAddressRules::isPageOfHost(*shown, facebookAuthority())) {
        setLink(URL::create(ServiceAddresses::address(ServiceRole::Facebook) + "/"));
    }
    keepFromReloading();
    WebsiteController::viewWillAppear(animated);
}

void FBWebsiteView::createRightBarButton() {
    // The handler holds the page by plain pointer, so the item must not be used once the page is
    // gone.
    auto compose = std::make_shared<BarButtonItem>(BarButtonSystemItem::Compose, this,
                                                   [this](BarButtonItem&) { createNewPost(); });
    compose->setAccessibilityLabel(StringTable::text("Create New Post", "Create New Post"));
    navigationItem().setRightBarButtonItem(compose);
}

void FBWebsiteView::createNewPost() {
    if (const PostComposer& composer = postComposer().get()) composer(*this);
}

}  // namespace hv
