#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/MailComposeViewController.h"

namespace hv {

// The "Share by Mail" screen: the mail composer filled with an item (a
// track, album, station or web link) as a plain-text mail under the subject
// "My Music Discovery", the item's public link and its "hovra://" form
// below the description. Shown as a form sheet; whatever way the mail
// ends, the screen that presented it dismisses it. Main thread only.
class HVShareMailComposer : public MailComposeViewController, public MailComposeViewControllerDelegate {
public:
    static constexpr const char* kSubject = "My Music Discovery";
    static constexpr const char* kMakerWebAddress = "https://hovra.example.org";

    // nullptr when there is nothing to share: no item, an item that tells
    // nothing (no "text", "title", "artist", "remote_title" nor "album"),
    // or a desktop without a mail program, which an alert says.
    static std::shared_ptr<HVShareMailComposer> initWithData(const Value& item);

    // The mail's text for the item; nullopt when the item tells nothing.
    static std::optional<std::string> mailBody(const Value& item);

    void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) override;

private:
    static std::optional<std::string> itemDescription(const Value& item);
    static std::string linkLines(const Value& item);
};

}  // namespace hv
