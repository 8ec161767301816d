#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NavigationController.h"

namespace hv {

class MailComposeViewController;
class TextField;
class TextView;

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

// Hears how the composer ended; dismissing it is the hearer's part.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) = 0;
};

// The platform's mail composer, meant as a form sheet: a bar with Cancel
// and Send over the recipients, the subject and a plain-text body, all
// editable. The desktop has no mail of its own, so Send hands a mailto:
// link of what the form holds to the application's openURL, where the
// desktop's mail program takes it. The delegate is held weakly. Main
// thread only.
class MailComposeViewController : public NavigationController {
public:
    MailComposeViewController();

    // Whether the desktop has a program for mailto: links; never without a
    // display. Tests decide it with the override (nullopt asks the desktop).
    static bool canSendMail();
    static void setCanSendMailForTesting(std::optional<bool> canSend);

    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setToRecipients(const std::vector<std::string>& recipients);
    void setSubject(const std::string& subject);
    // The desktop's mail link carries plain text only: HTML is refused.
    bool setMessageBody(const std::string& body, bool isHTML);

    // The link Send hands on: recipients joined by commas, subject and body
    // percent-encoded as RFC 6068 asks.
    std::string mailtoLink() const;
    void send();
    void cancel();

private:
    void finish(MailComposeResult result);

    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    std::shared_ptr<TextField> recipients_;
    std::shared_ptr<TextField> subject_;
    std::shared_ptr<TextView> body_;
};

}  // namespace hv
