#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "HVBookmarkSelectorDelegate.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class LinkData;

// One page of the built-in browser: a web page in the navigation stack of
// the tab it is shown in, under a back/forward control, with a URL bar and
// pull-to-refresh above the page. Every clicked link and every audio the
// page starts goes through the link checker first; a music link is not
// loaded but offered in a link menu over the page. One shared page serves
// every menu; the help screen keeps a page of its own. Only one page loads
// at a time. Main thread only.
class WebsiteController : public ViewController, public HVBookmarkSelectorDelegate {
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
    // Reloads the page, or shows the URL bar when there is no address.
    void refresh();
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

protected:
    // The navigation bar's right button: none here.
    virtual void createRightBarButton() {}

private:
    std::optional<URL> link_;
};

}  // namespace hv
