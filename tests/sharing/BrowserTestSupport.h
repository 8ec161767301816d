#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/sharing/HVWebView.h"
#include "Classes/sharing/LinkCheckServices.h"
#include "Classes/sharing/SharingScreens.h"
#include "Classes/sharing/WebsiteController.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/SharedApplication.h"
#include "tests/browse/MenuScreenTestSupport.h"
#include "tests/support/FakeWebServices.h"

namespace hv {

// The browser page in a tab over the fake web on loopback, the fake music
// server's player current; every delay on the driven clock.
class BrowserTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(web.start());
        SharingScreens::registerAll();
        hooks = SharingScreens::installHooks();
    }
    void TearDown() override {
        hooks.clear();
        MenuScreenTest::TearDown();
        WebsiteController::resetClassStateForTesting();
        web.stop();
    }

    // A new page shown as a tab's root, showing the address given.
    std::shared_ptr<WebsiteController> shownPage(const std::string& path) {
        auto page = std::make_shared<WebsiteController>();
        showInTab(page);
        page->setLink(URL::create(web.url(path)));
        EXPECT_TRUE(settled(*page)) << path;
        return page;
    }
    // The page's load has been checked and has ended (and the scripts of
    // its end have answered).
    bool settled(WebsiteController& page) {
        bool ended = runUntil([&] { return !page.isChecking() && !page.website().isLoading(); });
        advance(0.1);
        return ended;
    }
    static std::string shownAddress(WebsiteController& page) {
        auto request = page.website().request();
        return request ? request->url().absoluteString() : "";
    }
    // The rows of the menu the page shows in its popover; none without one.
    std::vector<std::string> popoverMenuRows(WebsiteController& page) {
        PopoverController* popover = page.popover();
        if (!popover || !popover->isPopoverVisible()) return {};
        auto* wrapper = dynamic_cast<NavigationController*>(popover->contentViewController().get());
        auto* menu = wrapper ? dynamic_cast<BVBase*>(wrapper->topViewController()) : nullptr;
        if (!menu) return {};
        runUntil([&] { return !visibleTexts(*menu).empty(); });
        return visibleTexts(*menu);
    }
    static size_t count(const std::vector<std::string>& texts, const std::string& text) {
        return size_t(std::count(texts.begin(), texts.end(), text));
    }
    static size_t linkErrorBanners(WebsiteController& page) {
        size_t found = 0;
        for (const auto& view : page.view().subviews()) found += view->tag() == LinkCheckServices::kErrorBannerTag;
        return found;
    }

    FakeWebServices web;
    std::vector<Registration> hooks;
};

}  // namespace hv
