/*
 * Shows web pages with a URL bar, back and forward buttons, bookmarks and a selection menu. Typed
 * addresses, chosen bookmarks and callers' links go through setLink(), which starts the load;
 * shouldStartLoad() then lets a navigation pass or holds its decision until a link check ends in
 * music, an error banner or the page. Pages share a list of live pages, through which a starting
 * load stops the others, and a table of each tab's last link, which viewWillAppear() restores. The
 * flags noReload_ and unfinishedLoad_ settle whether an appearing page reloads.
 */
#include "WebsiteController.h"

#include <algorithm>
#include <vector>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVMenuPad.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/links/LinkChecker.h"
#include "Classes/links/LinkData.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "HVBookmarkSelector.h"
#include "HVWebView.h"
#include "LinkCheckServices.h"
#include "PageScripts.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/WebPolicyDecision.h"
#include "WebAddressRules.h"

namespace hv {

namespace {

constexpr double kBookmarkDelay = 0.5;
constexpr double kTwoSegmentWidth = 70;
const Color kControlTint = Color::rgb255(145, 181, 225);

// The English text serves as its own key.
std::string websiteLocalised(const char* english) { return StringTable::text(english, english); }

// The address last given with storing in a tab, by the tab's root
// controller: one entry for each tab that is still there, however many.
// An entry whose controller is gone never matches again, so a new
// controller made where an old one lay cannot inherit its page; it is
// dropped at the next store.
struct LastLink {
    std::weak_ptr<ViewController> root;
    URL link;
};

// What the pages of the class share. The plain pointers in livePages hold good because the
// constructor adds a page and the destructor removes it. The member shared stands last and so is
// destroyed first, while the livePages list that its page's destructor changes still exists.
struct WebsiteClassState {
    std::vector<WebsiteController*> livePages;
    std::vector<LastLink> lastLinks;
    std::shared_ptr<WebsiteController> shared;
};

WebsiteClassState& websiteState() {
    static WebsiteClassState state;
    return state;
}

std::string textOf(const std::optional<URL>& address) { return address ? address->absoluteString() : std::string(); }

}  // namespace

WebsiteController::WebsiteController() { websiteState().livePages.push_back(this); }

WebsiteController::~WebsiteController() {
    auto& pages = websiteState().livePages;
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}

// Made at the first request and then owned by the class state, so it keeps its page and link while
// no screen shows it.
std::shared_ptr<WebsiteController> WebsiteController::websiteSingleton() {
    auto& shared = websiteState().shared;
    if (!shared) shared = std::make_shared<WebsiteController>();
    return shared;
}

// livePages is left alone: pages held elsewhere live on and take themselves out when they go.
void WebsiteController::resetClassStateForTesting() {
    websiteState().shared.reset();
    websiteState().lastLinks.clear();
}

// Replaces play() for the page's Audio objects: instead of sounding, the object is remembered in
// HovraLastAudio and a window is opened at its address behind "hovra:". A source X thus asks for
// hovra:X.
const char* WebsiteController::audioScript() {
    return "var HovraLastAudio = null; Audio.prototype.play = function() { var prefix = 'hovra:';  HovraLastAudio = "
           "this; var address = this.src; window.open(prefix + address); };";
}

// The cast relies on loadView() setting an HVWebView; an override of loadView() must do the same.
HVWebView& WebsiteController::website() { return static_cast<HVWebView&>(view()); }

// ---- views

void WebsiteController::loadView() {
    auto page = std::make_shared<HVWebView>();
    page->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The pointer shares the controller's ownership but points at its delegate part. The view
    // stores it weakly, so the two do not keep each other alive. The controller must already be
    // owned by a shared_ptr here.
    page->setDelegate(std::shared_ptr<HVWebViewDelegate>(shared_from_this(), this));
    setView(page);
}

void WebsiteController::viewDidLoad() {
    // The web view always has its scroll view, and so the URL bar with its
    // bookmark button: the control never carries a bookmark segment.
    usesBookmarkInHeader_ = false;
    browserControl_ = std::make_shared<SegmentedControl>(std::vector<std::string>{});
    browserControl_->insertSegmentWithImage(DrawableImage::imageNamed("back.png"), 0, false);
    browserControl_->insertSegmentWithImage(DrawableImage::imageNamed("forward.png"), 1, false);
    browserControl_->setAccessibilityLabelForSegment(StringTable::text("PREVIOUS", "Previous"), 0);
    browserControl_->setAccessibilityLabelForSegment(StringTable::text("NEXT", "Next"), 1);
    browserControl_->setFrame({0, 0, kTwoSegmentWidth, SegmentedControl::kBarHeight});
    browserControl_->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    // A pressed segment does not stay selected, so the same button can be pressed again.
    browserControl_->setMomentary(true);
    browserControl_->addTarget(this, &WebsiteController::handleBrowserControl, ValueChanged);
    // Read before viewWillAppear() sets the browser's own tint, so this is the control's original
    // one.
    defaultTintColor_ = browserControl_->tintColor();
    navigationItem().setTitleView(browserControl_);
    progressCounter_ = 0;
    createRightBarButton();
}

// Segment 0 goes back, the last forward; the middle one (in the header's
// three-segment form) opens the bookmarks.
void WebsiteController::handleBrowserControl(Control&) {
    int segment = browserControl_->selectedSegmentIndex();
    // With two segments last is 1, so index 1 goes forward. With three it is 2, which leaves index
    // 1 to the bookmarks.
    int last = browserControl_->numberOfSegments() - 1;
    if (segment == 0) {
        if (website().canGoBack()) website().goBack();
    } else if (segment == last) {
        if (website().canGoForward()) website().goForward();
    } else if (usesBookmarkInHeader_) {
        showBookmarks();
    }
}

// ---- showing an address

void WebsiteController::setLink(const std::optional<URL>& address, bool store) {
    // The address is stored as given, before the mobile rewrite. A page that is not yet in a
    // navigation stack stores nothing.
    if (address && store && navigationController()) storeForSelectedTab(*address);
    // Tells a viewWillAppear() that follows that the page has just been given its address, so it
    // neither returns to the tab's stored link nor reloads.
    noReload_ = true;
    std::optional<URL> shown = address ? WebAddressRules::mobileSoundCloud(*address) : address;
    // An address already showing is not loaded again. If its load was interrupted, clearing
    // noReload_ lets the next appearance reload it.
    if (shown && currentAddress() == shown) {
        if (unfinishedLoad_) noReload_ = false;
        return;
    }
    link_ = shown;
    if (link_) {
        stopOtherLoading(this);
        website().loadRequest(URLRequest(*link_));
    }
    showAddressInBar(link_);
}

void WebsiteController::setLinkOnNextTurn(const std::optional<URL>& address) {
    // The load starts from a later turn of the main loop, outside the caller's own call.
    delayed_.perform("setLink", 0, [this, address] { setLink(address); });
}

// Taken from the web view's request and not from link_: a link followed inside the page does not
// pass through setLink(), so the two can differ.
std::optional<URL> WebsiteController::currentAddress() {
    std::optional<URLRequest> request = website().request();
    if (!request) return std::nullopt;
    return request->url();
}

void WebsiteController::showAddressInBar(const std::optional<URL>& address) {
    website().searchBar().setText(textOf(address));
}

// Null while no shared screens are installed, there is no tab bar controller or no tab is
// selected; storing and restoring are then skipped.
ViewController* WebsiteController::selectedTabRoot() {
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    return tabs ? tabs->selectedViewController() : nullptr;
}

void WebsiteController::storeForSelectedTab(const URL& address) {
    ViewController* root = selectedTabRoot();
    if (!root) return;
    HVLog("Store NavCtrl HASH: %p and Link: %s", static_cast<void*>(root), logSafe(address.absoluteString()).c_str());
    auto& table = websiteState().lastLinks;
    // The tab's earlier entry goes together with those of vanished controllers, so the table never
    // grows beyond one entry for each living root.
    std::erase_if(table, [root](const LastLink& entry) {
        auto held = entry.root.lock();
        return !held || held.get() == root;
    });
    table.push_back({root->weak_from_this(), address});
}

std::optional<URL> WebsiteController::storedForSelectedTab() const {
    ViewController* root = selectedTabRoot();
    if (!root) return std::nullopt;
    for (const LastLink& entry : websiteState().lastLinks) {
        if (auto held = entry.root.lock(); held && held.get() == root) return entry.link;
    }
    return std::nullopt;
}

// ---- appearing

void WebsiteController::viewWillAppear(bool) {
    if (NavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    browserControl_->setTintColor(kControlTint);
    std::optional<URL> stored = storedForSelectedTab();
    HVLog("Load NavCtrl HASH: %p and Link: %s", static_cast<void*>(selectedTabRoot()), logSafe(textOf(stored)).c_str());
    // The same page can be shown from several tabs, so the selected tab's link wins over the
    // page's own. It is not stored again, and setLink() sets noReload_, which skips the refresh
    // below unless the address was already showing with an unfinished load.
    if (!noReload_ && stored && stored != link_) setLink(stored, false);
    if (!link_) {
        website().showSearchBar();
    } else if (!noReload_) {
        // Reached when no new address came in, as on returning from a pushed screen: the page is
        // loaded afresh.
        refresh();
        showAddressInBar(currentAddress());
    }
}

void WebsiteController::viewDidAppear(bool) {
    addSearchMenu();
    navigationItem().setTitleView(browserControl_);
    // The move leaves the member null, so a kept error is shown at one appearance only.
    if (auto record = std::move(unshownLinkError_)) showLinkError(record);
}

void WebsiteController::viewWillDisappear(bool) {
    // The menu is shared by the whole program and its items call into this page, so they must go
    // when the page does.
    removeSearchMenu();
    LinkCheckServices::stopNetworkActivity();
}

// ---- loading

void WebsiteController::refresh() {
    // Serves a pull on the page as well as a reappearance. With no link there is nothing to
    // reload, so the URL bar is offered instead.
    if (link_) {
        stopOtherLoading(this);
        website().reload();
    } else {
        website().showSearchBar();
    }
    // The next appearance may reload again.
    noReload_ = false;
}

void WebsiteController::stopOtherLoading(const WebsiteController* page) {
    // A copy is walked because pages add and remove themselves in livePages, which would upset a
    // loop over the list itself.
    std::vector<WebsiteController*> pages = websiteState().livePages;
    for (WebsiteController* other : pages) {
        // Whether the view is loaded is asked first, since website() needs a view.
        if (other != page && other->isViewLoaded() && other->website().isLoading()) other->interruptLoading();
    }
}

// Leaves the page marked to load again: a cleared noReload_ makes viewWillAppear() refresh, and
// unfinishedLoad_ keeps that true even if the same address is set in between. The flags come after
// stopLoading(), because a failure reported during the stop would run endOfLoad() and clear
// unfinishedLoad_.
void WebsiteController::interruptLoading() {
    website().stopLoading();
    unfinishedLoad_ = true;
    noReload_ = false;
}

// Answers through the decision, either at once or when a link check ends. Clicked links and
// navigations of type Other are checked, unless they lead to the program's own resources.
void WebsiteController::shouldStartLoad(WebView&, const URLRequest& request, WebNavigationType type,
                                        const std::shared_ptr<WebPolicyDecision>& decision) {
    const URL& address = request.url();
    switch (type) {
        case WebNavigationType::LinkClicked:
            if (URL mobile = WebAddressRules::mobileSoundCloud(address); mobile != address) {
                decision->ignore();
                // The clicked address is refused and its mobile form loaded on a later turn, once
                // this decision has been answered.
                delayed_.perform("loadMobile", 0, [this, mobile] { website().loadRequest(URLRequest(mobile)); });
                return;
            }
            [[fallthrough]];
        case WebNavigationType::Other:
            // The program's own pages hold no music and no host to ask.
            if (WebAddressRules::isOwnResource(address)) return allowLoad(address, type, *decision);
            checkClickedLink(address, type, decision);
            return;
        case WebNavigationType::BackForward:
            // This path does not go through allowLoad(), so the URL bar is brought up to date
            // here.
            showAddressInBar(address);
            decision->use();
            return;
        default:
            // The remaining types load unchecked and leave the URL bar's text alone.
            decision->use();
    }
}

// The decision is held while the check runs; the page holds the check, so
// a page that goes takes its checks along unanswered (the decision, dropped,
// refuses the load).
void WebsiteController::checkClickedLink(const URL& address, WebNavigationType type,
                                         const std::shared_ptr<WebPolicyDecision>& decision) {
    HVLog("About to check clicked link %s", logSafe(address.absoluteString()).c_str());
    // A pattern's verdict answers inside the call, before the check is
    // held; the answer knows its check only weakly, so the page alone owns it.
    auto held = std::make_shared<std::weak_ptr<LinkChecker>>();
    // Shared with the callback, which can outlive this call; it tells the lines below whether the
    // answer has already come.
    auto answered = std::make_shared<bool>(false);
    std::shared_ptr<LinkChecker> check = LinkCheckServices::checkSingleLink(
        address, link_, [this, held, answered, address, type, decision](const std::shared_ptr<LinkData>& record) {
            *answered = true;
            if (auto running = held->lock()) releaseCheck(running);
            decideOnCheckedLink(address, type, record, *decision);
        });
    // If answered inside the call, held was still empty and nothing was released; the check simply
    // ends with this function. Storing it now would keep it for good, as no second answer would
    // remove it.
    if (*answered) return;
    *held = check;
    checks_.push_back(check);
}

void WebsiteController::decideOnCheckedLink(const URL& address, WebNavigationType type,
                                            const std::shared_ptr<LinkData>& record, WebPolicyDecision& decision) {
    HVLog("Clicked link check result: %s", record->description().c_str());
    // Music comes before an error: a record that has both is played.
    if (record->musicUrl()) {
        HVLog("Playing clicked link as music link: %s", logSafe(address.absoluteString()).c_str());
        decision.ignore();
        handleMusic(*record);
    } else if (record->checkError()) {
        HVLog("Showing link check error page: %s - %s", logSafe(address.absoluteString()).c_str(),
              record->checkError()->description().c_str());
        decision.ignore();
        showLinkError(record);
    } else {
        allowLoad(address, type, decision);
    }
}

void WebsiteController::allowLoad(const URL& address, WebNavigationType type, WebPolicyDecision& decision) {
    // Only a click changes the bar; setLink() fills it for the loads it starts itself.
    if (type == WebNavigationType::LinkClicked) showAddressInBar(address);
    decision.use();
}

// A page given its address before it is pushed has no stack to show the
// banner in yet: it shows once the page does.
void WebsiteController::showLinkError(const std::shared_ptr<LinkData>& record) {
    if (NavigationController* navigation = navigationController()) {
        LinkCheckServices::handleLinkCheckerError(*record, *navigation);
    } else {
        // One record is kept, so a later error replaces one not yet shown.
        unshownLinkError_ = record;
    }
}

// Released on the next turn, not from inside its own answer.
void WebsiteController::releaseCheck(const std::shared_ptr<LinkChecker>& check) {
    std::erase(checks_, check);
    // The call does nothing; its capture keeps the check alive until then.
    delayed_.perform("releaseCheck", 0, [check] {});
}

void WebsiteController::didStartLoad(WebView& webView) {
    stopOtherLoading(this);
    // Starts are counted so that overlapping loads share one indicator: three starts count 1, 2,
    // 3, the first switches it on, and only the third end switches it off.
    if (++progressCounter_ == 1) LinkCheckServices::startNetworkActivity();
    // Run here and again at the end of the load, since a new document brings its own Audio
    // prototype without the replacement.
    webView.evaluateScript(audioScript(), [](const std::string&) {});
}

void WebsiteController::didFinishLoad(WebView& webView) {
    endOfLoad();
    webView.evaluateScript(audioScript(), [](const std::string&) {});
}

void WebsiteController::didFailLoad(WebView&, const Error&) { endOfLoad(); }

// Finished and failed loads both end here, so a failure also clears the interruption mark and lets
// the next appearance reload.
void WebsiteController::endOfLoad() {
    // An end without a counted start stays at 0. At -1 the next start would only reach 0 and leave
    // the indicator off.
    progressCounter_ = std::max(0, progressCounter_ - 1);
    if (progressCounter_ == 0) LinkCheckServices::stopNetworkActivity();
    unfinishedLoad_ = false;
    noReload_ = false;
}

// ---- menus over the page

void WebsiteController::handleMusic(const LinkData& record) {
    std::weak_ptr<ViewController> alive = weak_from_this();
    std::shared_ptr<BVContextMenu> menu = BVRadios::urlContextMenu(record.finalUrl());
    // The page may be gone by the time the menu is made, so its members are touched only after
    // this test.
    if (!alive.expired()) showContextMenu(menu);
}

void WebsiteController::showContextMenu(const std::shared_ptr<ViewController>& menu) {
    if (!menu) return;
    presentInPopover(menu, view().bounds(), PopoverArrowLeft | PopoverArrowRight);
}

// Shared by the music menu and the bookmark selector. The popover is built around the wrapper, so
// the wrapper can be told of it only afterwards; popover_ keeps it alive while it shows.
void WebsiteController::presentInPopover(const std::shared_ptr<ViewController>& root, const Rect& anchor,
                                         unsigned arrows) {
    auto wrapper = std::make_shared<MPRootIpad>(root);
    wrapper->setParentNavigationController(navigationController());
    popover_ = std::make_shared<PopoverController>(wrapper);
    wrapper->setPopoverController(popover_);
    popover_->setDidDismissHandler(this, [this](PopoverController&) { popoverControllerDidDismissPopover(); });
    popover_->presentPopoverFromRect(anchor, view(), arrows, true);
}

// Released on the next turn, not from inside its own call.
void WebsiteController::popoverControllerDidDismissPopover() {
    // The member is empty at once, so a new popover can take its place before the old one is
    // freed.
    std::shared_ptr<PopoverController> gone(std::move(popover_));
    delayed_.perform("releasePopover", 0, [gone] {});
}

void WebsiteController::showNowPlaying() {
    SharedScreens* shared = SharedScreens::installed();
    NavigationController* navigation = navigationController();
    std::shared_ptr<ViewController> nowPlaying = shared ? shared->getNowPlaying() : nullptr;
    if (!navigation || !nowPlaying) return;
    const auto& stack = navigation->viewControllers();
    if (!stack.empty() && stack.back() == nowPlaying) return;
    nowPlaying->setHidesBottomBarWhenPushed(true);
    // A controller can stand in a stack only once. If it lies deeper down, the screens above it
    // are popped; otherwise it is pushed.
    if (std::find(stack.begin(), stack.end(), nowPlaying) != stack.end()) {
        navigation->popToViewController(*nowPlaying, true);
    } else {
        navigation->pushViewController(nowPlaying, true);
    }
}

// ---- the URL bar and bookmarks

bool WebsiteController::searchBarShouldBeginEditing(SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    return true;
}

// Escape leaves the page where it is.
void WebsiteController::searchBarTextDidEndEditing(SearchBar& bar, EditingEnd end) {
    bar.setShowsCancelButton(false, true);
    // An emptied bar loads nothing.
    if (end == EditingEnd::Committed && !bar.text().empty()) handleNewURL(bar.text());
}

// Giving up the focus ends the editing, and searchBarTextDidEndEditing() takes the address from
// there; handling it here as well would do so twice.
void WebsiteController::searchBarSearchButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void WebsiteController::searchBarCancelButtonClicked(SearchBar& bar) {
    // The page's address is put back before the focus goes, because the end of editing reads the
    // bar's text and could otherwise load what was typed.
    bar.setText(textOf(currentAddress()));
    bar.resignFirstResponder();
}

void WebsiteController::searchBarBookmarkButtonClicked(SearchBar&) { showBookmarks(); }

void WebsiteController::handleNewURL(const std::string& text) {
    // Text that makes no address even with a scheme in front is dropped, and the page stays.
    if (std::optional<URL> address = URL::create(WebAddressRules::withScheme(text))) setLink(address);
}

void WebsiteController::showBookmarks() {
    std::weak_ptr<ViewController> alive = weak_from_this();
    // The record arrives only after two scripts have answered, so the page is held weakly and
    // tested first.
    bookmarkForCurrentSite([this, alive](const Value& bookmark) {
        if (alive.expired()) return;
        auto selector = std::make_shared<HVBookmarkSelector>(bookmark);
        selector->setDelegate(std::shared_ptr<HVBookmarkSelectorDelegate>(shared_from_this(), this));
        Rect bar = website().searchBar().frame();
        // Anchors the popover at the bar's middle: a bar at y = -44 that is 44 high gives y = -22.
        // The bar lies inside the scroll view, so the rectangle is then converted to the page
        // view's coordinates.
        bar.origin.y += bar.height() / 2;
        presentInPopover(selector, website().scrollView().convertRectTo(bar, &website()), PopoverArrowAny);
    });
}

void WebsiteController::bookmarkSelectorBookmarkSelected(HVBookmarkSelector&, const std::string& url) {
    // The choice waits 0.5 s and then takes the path of a typed address, so a bookmark without a
    // scheme gets one.
    delayed_.perform("chosenBookmark", kBookmarkDelay, [this, url] { handleNewURL(url); });
}

void WebsiteController::bookmarkForCurrentSite(std::function<void(const Value& bookmark)> done) {
    std::optional<URL> address = currentAddress();
    if (!address || address->absoluteString().empty()) {
        // With no page there is nothing to read: the answer is a null value and comes inside this
        // call, while a real record comes later.
        done(Value());
        return;
    }
    PageScripts::readBookmark(website(), *address, std::move(done));
}

// ---- the selection menu

void WebsiteController::addSearchMenu() {
    // Replaces whatever items the shared menu had; viewWillDisappear() empties it again.
    MenuController::shared().setMenuItems(
        {MenuController::Item(StringTable::text("SEARCH", "Search"), this, [this] { executeSearchCommand(); }),
         MenuController::Item(websiteLocalised("Paste Current Track"), this, [this] { executePasteTrackCommand(); })});
}

void WebsiteController::removeSearchMenu() { MenuController::shared().setMenuItems({}); }

void WebsiteController::executeSearchCommand() {
    std::weak_ptr<ViewController> alive = weak_from_this();
    website().selectedText([this, alive](const std::string& selection) {
        // The selection is answered later, when the page may be gone or out of its stack; either
        // way there is nowhere to push the results.
        NavigationController* navigation = alive.expired() ? nullptr : navigationController();
        if (selection.empty() || !navigation) return;
        // The selected text becomes the search term of a globalsearch command, whose results open
        // as a menu screen.
        Value command = Value::dictionary({{"cmd", Value::array({Value("globalsearch"), Value("items")})},
                                           {"params", Value::dictionary({{"menu", Value("globalsearch")},
                                                                         {"search", Value(selection)}})}});
        navigation->pushViewController(BVMenu::initWithTitle<BVMenuPad>(StringTable::text("SEARCH", "Search"), command,
                                                                        Value(), Value(), BVRadios::kServerOrderSort),
                                       true);
    });
}

void WebsiteController::executePasteTrackCommand() {
    HVPlayer* player = HVPlayer::currentPlayer();
    std::optional<std::string> text =
        player ? BVRadios::createSharingString(player->currentTrack(), true) : std::nullopt;
    // Without a player or a sharing text an empty string is appended, which leaves the field's
    // value as it was.
    website().evaluateScript(PageScripts::appendToFocusedField(text.value_or("")), [](const std::string&) {});
}

}  // namespace hv
