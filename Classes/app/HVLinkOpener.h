#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/links/LinkCheckAnswer.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class ViewController;

// Music links handed to the application or found on the pasteboard become a
// context menu once the link checker confirms that the server can play
// them. After a menu is shown, further links are ignored for 10 s. The
// program installs the link checker's queue and the radio screen's link
// menus at start-up; tests install their own. Main thread only.
class HVLinkOpener {
public:
    // Queues a check of the record; the verdict reaches the callback on the
    // main thread unless the callback is gone by then.
    using LinkCheck = std::function<void(std::shared_ptr<LinkData> entry, std::weak_ptr<LinkCheckerCallback> callback)>;
    // The context menu for a confirmed link; nullptr when there is none.
    using MenuMaker = std::function<std::shared_ptr<ViewController>(const std::string& url, const std::string& title)>;
    using MenuPresenter = std::function<void(const std::shared_ptr<ViewController>& menu)>;

    explicit HVLinkOpener(MenuPresenter present);
    [[nodiscard]] static Registration setLinkChecker(LinkCheck check);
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
    std::shared_ptr<LinkCheckAnswer> answers_;
    bool locked_ = false;
    std::optional<std::string> lastPasteboardText_;
    DelayedCalls calls_;
    TimerEvent unlock_;
};

}  // namespace hv
