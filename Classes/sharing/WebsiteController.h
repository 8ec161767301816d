#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HVBookmarkSelectorDelegate.h"
#include "HVWebViewDelegate.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class HVWebView;
class LinkChecker;
class LinkData;
class PopoverController;
class SegmentedControl;

// One page of the built-in browser: a web page in the navigation stack of
// the tab it is shown in, under a back/forward control, with a URL bar and
// pull-to-refresh above the page. Every clicked link and every audio the
// page starts goes through the link checker first; a music link is not
// loaded but offered in a link menu over the page. One shared page serves
// every menu; the help screen keeps a page of its own. Only one page loads
// at a time. Main thread only.
class WebsiteController : public ViewController, public HVWebViewDelegate, public HVBookmarkSelectorDelegate {
public:
    WebsiteController();
    ~WebsiteController() override;

    // The page every menu opens links in, made on first use.
    static std::shared_ptr<WebsiteController> websiteSingleton();

    // The address this page was last told to show.
    const std::optional<URL>& link() const { return link_; }
    // Shows an address and stores it as the selected tab's last page.
    void setLink(const std::optional<URL>& link) { setLink(link, true); }
    // Shows an address (none: nothing to load, the URL bar comes in); the
    // address already shown is not loaded again unless its load was cut off.
    void setLink(const std::optional<URL>& link, bool store);
    // setLink on the next turn of the main loop (a page just made is not yet
    // in its stack).
    void setLinkOnNextTurn(const std::optional<URL>& link);
    // Reloads the page, or shows the URL bar when there is no address.
    void refresh() override;
    // Interrupts loading in every live page but the given one.
    static void stopOtherLoading(const WebsiteController* page);
    // Stops the page's loading and marks it to be loaded again when shown.
    void interruptLoading();

    // Shows a menu screen in a popover over the page.
    void showContextMenu(const std::shared_ptr<ViewController>& menu);
    // Shows the link menu of the record's final link.
    void handleMusic(const LinkData& record);
    // Shows the now-playing screen in the page's navigation stack.
    void showNowPlaying();

    // A bookmark record for the page shown ({"title", "url", "allIcons",
    // "iconUrl" for a single icon}), nil without a page; it reads the
    // page's touch icons and title, so it answers on the main loop.
    void bookmarkForCurrentSite(std::function<void(const Value& bookmark)> done);
    // Typed or chosen text to an address ("http://" in front of a text
    // without a scheme), shown.
    void handleNewURL(const std::string& text);
    // A chosen bookmark's address, shown 0.5 s later.
    void bookmarkSelectorBookmarkSelected(HVBookmarkSelector& selector, const std::string& url) override;

    // The text-selection menu's items ("Search", "Paste Current Track"),
    // installed while the page shows.
    void addSearchMenu();
    void removeSearchMenu();
    // A global search for the page's selection, pushed onto the page's stack.
    void executeSearchCommand();
    // The current track's listening text appended to the page's focused field.
    void executePasteTrackCommand();

    // Releases the popover the page presented (its menus close it themselves too).
    void popoverControllerDidDismissPopover();

    HVWebView& website();
    SegmentedControl* browserControl() const { return browserControl_.get(); }
    int progressCounter() const { return progressCounter_; }
    // A load waits for its link's check.
    bool isChecking() const { return !checks_.empty(); }
    bool noReload() const { return noReload_; }
    bool unfinishedLoad() const { return unfinishedLoad_; }
    PopoverController* popover() const { return popover_.get(); }
    // The page-audio script: a page's audio asks to open "hovra:" + its address.
    static const char* audioScript();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    // ---- the web view's delegate
    void shouldStartLoad(WebView& webView, const URLRequest& request, WebNavigationType type,
                         const std::shared_ptr<WebPolicyDecision>& decision) override;
    void didStartLoad(WebView& webView) override;
    void didFinishLoad(WebView& webView) override;
    void didFailLoad(WebView& webView, const Error& error) override;

    // ---- the URL bar's delegate
    bool searchBarShouldBeginEditing(SearchBar& bar) override;
    void searchBarTextDidEndEditing(SearchBar& bar, EditingEnd end) override;
    void searchBarSearchButtonClicked(SearchBar& bar) override;
    void searchBarCancelButtonClicked(SearchBar& bar) override;
    void searchBarBookmarkButtonClicked(SearchBar& bar) override;

    // Forgets the shared page, the live pages' last links and the tabs' table.
    static void resetClassStateForTesting();

protected:
    // The navigation bar's right button: none here.
    virtual void createRightBarButton() {}
    // The address the current request shows; none before the first load.
    std::optional<URL> currentAddress();
    // The next appearance does not load the page again.
    void keepFromReloading() { noReload_ = true; }

private:
    void handleBrowserControl(Control& control);
    void checkClickedLink(const URL& address, WebNavigationType type, const std::shared_ptr<WebPolicyDecision>& decision);
    void decideOnCheckedLink(const URL& address, WebNavigationType type, const std::shared_ptr<LinkData>& record,
                             WebPolicyDecision& decision);
    void allowLoad(const URL& address, WebNavigationType type, WebPolicyDecision& decision);
    // The record's check error as the banner over the page.
    void showLinkError(const std::shared_ptr<LinkData>& record);
    void releaseCheck(const std::shared_ptr<LinkChecker>& check);
    void endOfLoad();
    void presentInPopover(const std::shared_ptr<ViewController>& root, const Rect& anchor, unsigned arrows);
    void showBookmarks();
    void showAddressInBar(const std::optional<URL>& address);
    // The root controller of the selected tab; nullptr without a tab side.
    static ViewController* selectedTabRoot();
    void storeForSelectedTab(const URL& address);
    std::optional<URL> storedForSelectedTab() const;

    std::optional<URL> link_;
    bool noReload_ = false;
    bool unfinishedLoad_ = false;
    bool usesBookmarkInHeader_ = false;
    int progressCounter_ = 0;
    std::shared_ptr<SegmentedControl> browserControl_;
    Color defaultTintColor_;
    std::shared_ptr<PopoverController> popover_;
    std::vector<std::shared_ptr<LinkChecker>> checks_;
    // A check error that came before the page was in a stack.
    std::shared_ptr<LinkData> unshownLinkError_;
    DelayedCalls delayed_;
};

}  // namespace hv
