#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class ViewController;

// A link on its way through the link checker: the link found, the menu's
// title, and what the checker found out.
struct LinkData {
    std::string contentUrl;
    std::string theId;
    bool musicUrl = false;
    std::string finalUrl;
};

// Music links handed to the application or found on the pasteboard become a
// context menu once the link checker confirms that the server can play
// them. After a menu is shown, further links are ignored for 10 s. The
// checker and the menu belong to the sharing services, which install them.
// Main thread only.
class HVLinkOpener {
public:
    // Checks the link and answers (on the main thread) with the result.
    using LinkChecker = std::function<void(const LinkData& entry, std::function<void(const LinkData&)> answer)>;
    // The context menu for a confirmed link; nullptr when there is none.
    using MenuMaker = std::function<std::shared_ptr<ViewController>(const std::string& url, const std::string& title)>;
    using MenuPresenter = std::function<void(const std::shared_ptr<ViewController>& menu)>;

    explicit HVLinkOpener(MenuPresenter present);
    [[nodiscard]] static Registration setLinkChecker(LinkChecker checker);
    [[nodiscard]] static Registration setMenuMaker(MenuMaker maker);

    // The first link in the text, with its own-scheme prefix when it has one.
    static std::optional<std::string> linkInText(const std::string& text);
    // A URL handed to the application: its menu is looked for 0.5 s later.
    bool handleOpenURL(const std::string& url);
    // After a wake-up: a pasteboard text holding a link not handled before
    // is looked at 5 s later.
    void handlePasteboardURL();
    void doOpenURLMenu(const std::string& urlString, const std::string& title);
    void getLinkCheckResult(const LinkData& result);
    bool isLocked() const { return locked_; }

private:
    MenuPresenter present_;
    // Answers of the checker that come after the opener is gone go nowhere.
    std::shared_ptr<HVLinkOpener*> self_ = std::make_shared<HVLinkOpener*>(this);
    bool locked_ = false;
    std::optional<std::string> lastPasteboardText_;
    DelayedCalls calls_;
    TimerEvent unlock_;
};

}  // namespace hv
