/*
 * Turns a shared item into a mail ready to send. initWithData first checks that mail can be sent,
 * then has mailBody join the item's description and its links; an item without a description
 * yields no composer. The composer is its own delegate, so the callback at the end arrives at the
 * same object and dismisses the screen.
 */
#include "HVShareMailComposer.h"

#include "Classes/browse/BVRadios.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVShowAlert.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationBar.h"

namespace hv {

namespace {

// The localised texts are keyed by their English.
std::string shareMailText(const char* english) { return StringTable::text(english, english); }

std::string itemText(const Value& item, const char* key) { return stringForKey(item, key).string(); }

bool hasItemText(const Value& item, const char* key) { return bool(stringForKey(item, key)); }

void showMailDisabledAlert() {
    HVShowAlert(shareMailText("Mail Error"), shareMailText("Mail is disabled on this device"), "OK");
}

}  // namespace

std::shared_ptr<HVShareMailComposer> HVShareMailComposer::initWithData(const Value& item) {
    // Checked before the item, so the alert appears even when there is no item to share.
    if (!MailComposeViewController::canSendMail()) {
        showMailDisabledAlert();
        return nullptr;
    }
    if (!item) return nullptr;
    std::optional<std::string> body = mailBody(item);
    if (!body) return nullptr;
    auto composer = std::make_shared<HVShareMailComposer>();
    composer->navigationBar().setTintColor(Color::rgb255(145, 181, 225));
    composer->setMailComposeDelegate(composer);
    composer->setMessageBody(*body, false);
    composer->setSubject(shareMailText(kSubject));
    composer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    return composer;
}

std::optional<std::string> HVShareMailComposer::mailBody(const Value& item) {
    std::optional<std::string> description = itemDescription(item);
    if (!description) return std::nullopt;
    return shareMailText("This is what I'm listening to right now") + ":\n\n" + *description + linkLines(item) +
           "\n\n" + shareMailText("Sent using") + " Hovra for iPad, " + kMakerWebAddress;
}

// "text" as it stands; else the artist, the title and where it comes from:
// the remote title on a line of its own, or the album.
std::optional<std::string> HVShareMailComposer::itemDescription(const Value& item) {
    if (hasItemText(item, "text")) return itemText(item, "text");
    if (!hasItemText(item, "title") && !hasItemText(item, "artist") && !hasItemText(item, "remote_title") &&
        !hasItemText(item, "album"))
        return std::nullopt;
    // Title "Blue", artist "Ann" and album "Sky" give "Ann. Blue from Sky" in English. With a
    // remote title "Live" the album is left out, and " Live" follows on a second line.
    std::string description = itemText(item, "title");
    if (hasItemText(item, "artist")) description = itemText(item, "artist") + ". " + description;
    if (hasItemText(item, "remote_title")) {
        description += "\n " + itemText(item, "remote_title");
    } else if (hasItemText(item, "album")) {
        description += " " + StringTable::text("FROM", "from") + " " + itemText(item, "album");
    }
    return description;
}

// The item's public link, and the program's own form of it, which opens in
// the program where the receiver has it.
std::string HVShareMailComposer::linkLines(const Value& item) {
    std::optional<std::string> found = BVRadios::findUrl(item);
    // Both early returns give empty text, so an item without a usable link is still mailed, with
    // its description alone.
    if (!found) return {};
    Value link = BVRadios::createLinkShareData(*found)["url"];
    if (!link.isString()) return {};
    std::string lines = "\n\n" + link.string();
    // The prefix goes before the whole link, whose own scheme stays in place. A link already in
    // the program's form is written once.
    if (!link.str().starts_with("hovra://")) lines += "\nhovra://" + link.string();
    return lines;
}

void HVShareMailComposer::mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult) {
    // The result is not looked at: sending, saving and cancelling all close the screen. The parent
    // controller is the fallback when no presenter is known.
    ViewController* presenter = presentingViewController();
    if (!presenter) presenter = parentViewController();
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}

}  // namespace hv
