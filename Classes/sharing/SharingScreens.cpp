/*
 * Ties class names and hooks to the browser's screens, so that other layers can open them without
 * knowing their classes. Root makers take a title and a command, while the mail composer's maker
 * takes a data item. The hooks are handed to the caller as registrations.
 */
#include "SharingScreens.h"

#include "BVWebView.h"
#include "Classes/browse/BVMenu.h"
#include "Classes/tablescreen/BVBase.h"
#include "FBWebsiteView.h"
#include "HVBookmarkSelector.h"
#include "HVShareMailComposer.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "WebsiteController.h"

namespace hv {

void SharingScreens::registerAll() {
    ViewControllerRegistry::registerRootMaker("BVWebView", [](const std::string& title, const Value& command) {
        return BVWebView::initWithRootTitle(title, command);
    });
    ViewControllerRegistry::registerRootMaker("FBWebsiteView", [](const std::string& title, const Value& command) {
        return FBWebsiteView::initWithRootTitle(title, command);
    });
    ViewControllerRegistry::registerRootMaker("HVBookmarkSelector", [](const std::string& title, const Value& command) {
        return std::make_shared<HVBookmarkSelector>(title, command);
    });
    ViewControllerRegistry::registerDataMaker(
        "HVShareMailComposer", [](const Value& item) { return HVShareMailComposer::initWithData(item); });
}

std::vector<Registration> SharingScreens::installHooks() {
    std::vector<Registration> hooks;
    hooks.push_back(BVBase::setWikiCommandDict([](const Value& row) { return BVWebView::wikiCommandDict(row); }));
    // As the class name opens it: the link is set once the page is in the
    // tab's stack, so that it is the tab's last page.
    hooks.push_back(BVMenu::setWebPageOpener(
        [](const std::string& link) -> std::shared_ptr<ViewController> { return BVWebView::initWithRootTitle("", Value(link)); }));
    return hooks;
}

std::shared_ptr<ViewController> SharingScreens::helpPage(const std::string& link,
                                                         std::shared_ptr<ViewController> reused) {
    // No earlier page, or one of another class, casts to null and is replaced by a new page.
    auto page = std::dynamic_pointer_cast<WebsiteController>(reused);
    if (!page) page = std::make_shared<WebsiteController>();
    // Not stored as the tab's last link, or a browser page appearing in that tab later would load
    // the help page. A text that is no address arrives as none, which empties the URL bar.
    page->setLink(URL::create(link), false);
    return page;
}

}  // namespace hv
