/*
 * Takes text from two entry points, an opened URL and the pasteboard, and brings both through a
 * delayed call to doOpenURLMenu, which picks out the link and queues its check. The verdict comes
 * back through answers_ to getLinkCheckResult, which has the menu made, presents it and sets the
 * lock. The checker and the menu maker sit in slots shared by the whole program; while one is
 * empty, its step ends without a message.
 */
#include "HVLinkOpener.h"

#include "Classes/RegexKitLite/RegexKitLite.h"
#include "Classes/links/LinkPattern.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/UI/Pasteboard.h"

namespace hv {

namespace {

constexpr TimeInterval kOpenedURLDelay = 0.5;
constexpr TimeInterval kPasteboardDelay = 5.0;
constexpr TimeInterval kLockTime = 10.0;

HookSlot<HVLinkOpener::LinkCheck>& linkChecker() {
    static HookSlot<HVLinkOpener::LinkCheck> checker;
    return checker;
}

HookSlot<HVLinkOpener::MenuMaker>& menuMaker() {
    static HookSlot<HVLinkOpener::MenuMaker> maker;
    return maker;
}

}  // namespace

HVLinkOpener::HVLinkOpener(MenuPresenter present)
    : present_(std::move(present)), answers_(std::make_shared<LinkCheckAnswer>([this](const std::shared_ptr<LinkData>& result) {
          getLinkCheckResult(*result);
      })), unlock_([this] { locked_ = false; }) {}

Registration HVLinkOpener::setLinkChecker(LinkCheck check) { return linkChecker().install(std::move(check)); }

Registration HVLinkOpener::setMenuMaker(MenuMaker maker) { return menuMaker().install(std::move(maker)); }

// A result that is not a string and an empty match both count as no link.
std::optional<std::string> HVLinkOpener::linkInText(const std::string& text) {
    Value match = stringByMatching(Value(text), Value(kLinkPattern));
    if (!match.isString() || match.stringValue().empty()) return std::nullopt;
    return match.stringValue();
}

// True means only that a look is scheduled: a text without a link, or one that meets the lock, is
// dropped later without notice.
bool HVLinkOpener::handleOpenURL(const std::string& url) {
    if (url.empty()) return false;
    calls_.perform("doOpenURLMenu", Value(url), kOpenedURLDelay, [this, url] { doOpenURLMenu(url, ""); });
    return true;
}

// Only a text that holds a link goes to the checker, and each text once.
void HVLinkOpener::handlePasteboardURL() {
    std::optional<std::string> text = Pasteboard::general().string();
    if (!text || text == lastPasteboardText_ || !linkInText(*text)) return;
    // Remembered before the delay runs out, so waking again with the same text schedules nothing
    // new. Only the latest text is kept: after A and then B, A is looked at again.
    lastPasteboardText_ = text;
    std::string title = StringTable::text("Clipboard", "Clipboard");
    calls_.perform("doOpenURLMenu", Value(*text), kPasteboardDelay,
                   [this, opened = *text, title] { doOpenURLMenu(opened, title); });
}

void HVLinkOpener::doOpenURLMenu(const std::string& urlString, const std::string& title) {
    if (locked_ || !linkChecker()) return;
    std::optional<std::string> link = linkInText(urlString);
    if (!link) return;
    auto entry = std::make_shared<LinkData>();
    entry->setContentUrl(*link);
    // The id carries the title through the check; getLinkCheckResult reads it back for the menu.
    if (!title.empty()) entry->setTheId(Value(title));
    linkChecker().get()(entry, answers_);
}

// The lock is checked again when a result arrives: checks started before a
// menu was shown must not open a second one.
void HVLinkOpener::getLinkCheckResult(const LinkData& result) {
    if (!result.musicUrl() || locked_ || !menuMaker()) return;
    auto menu = menuMaker().get()(result.finalUrl(), result.theId().string());
    if (!menu) return;
    present_(menu);
    // Set only once a menu is up: a link without a menu leaves the way open for the next one.
    locked_ = true;
    unlock_.schedule(kLockTime);
}

}  // namespace hv
