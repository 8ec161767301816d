/*
 * Builds a mail form inside a navigation controller and turns its contents into a mailto: link.
 * The three fields are the only store of the message: the setters write into them and mailtoLink
 * reads them back, so what the user edits is what goes out. Send and Cancel both end in finish,
 * which tells the delegate and leaves the screen up.
 */
#include "MailComposeViewController.h"

#include <gio/gio.h>

#include <algorithm>

#include "BarButtonItem.h"
#include "DesktopDisplay.h"
#include "Font.h"
#include "Label.h"
#include "SharedApplication.h"
#include "TextField.h"
#include "TextView.h"
#include "Platform/Foundation/PercentEscaping.h"

namespace hv {

namespace {

// Shared by the whole process: a value set here wins over the desktop's answer, whether true or
// false, until it is set back to nullopt.
std::optional<bool> canSendMailOverride;

// The addresses typed into the "To" field, each escaped, joined by commas.
std::string mailtoRecipients(const std::string& typed) {
    std::string to;
    size_t start = 0;
    while (start < typed.size()) {
        // The last address has no comma after it, so the text's end stands in; start then passes
        // the size and the loop ends.
        size_t comma = std::min(typed.find(',', start), typed.size());
        size_t first = typed.find_first_not_of(' ', start);
        // Skips entries that are empty or all spaces. In "a@x, ,b@y" the second entry starts at 4
        // and its comma is at 5; the first non-space from 4 is that comma, so 5 < 5 fails and only
        // the two addresses are kept.
        if (first < comma) {
            size_t last = typed.find_last_not_of(' ', comma - 1);
            to += (to.empty() ? "" : ",") + percentEscapedComponent(typed.substr(first, last - first + 1), "@");
        }
        start = comma + 1;
    }
    return to;
}

// RFC 6068 wants a body's line breaks as CRLF, whichever the text holds.
std::string withCrlfLineBreaks(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c != '\r' && c != '\n') {
            crlf += c;
            continue;
        }
        crlf += "\r\n";
        // Takes a CRLF pair as one break, since its \r has already written both characters.
        // "a\r\nb\nc" becomes "a\r\nb\r\nc"; without the skip the first break would come out
        // double.
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    }
    return crlf;
}

std::shared_ptr<Label> mailFieldTitle(const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setTextColor(Color::rgb255(128, 128, 128));
    return label;
}

std::shared_ptr<TextField> mailField(const Rect& frame, const std::string& label) {
    auto field = std::make_shared<TextField>(frame);
    field->setAutoresizingMask(FlexibleWidth);
    field->setAccessibilityLabel(label);
    return field;
}

bool desktopHasMailHandler() {
    // GIO can name a mail handler even where there is no display to open it on, so the display is
    // checked first.
    if (!DesktopDisplay::named()) return false;
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme("mailto");
    if (!handler) return false;
    // GIO hands over a reference of its own with the handler; only its existence matters here, so
    // it is dropped at once.
    g_object_unref(handler);
    return true;
}

}  // namespace

MailComposeViewController::MailComposeViewController()
    : recipients_(mailField({60, 8, 460, 30}, "To")),
      subject_(mailField({80, 48, 440, 30}, "Subject")),
      body_(std::make_shared<TextView>(Rect{0, 88, 540, 488})) {
    auto form = std::make_shared<ViewController>();
    View& view = form->view();
    // At a form sheet's size under the bar, which the fields are laid out for.
    view.setFrame({0, 0, 540, 576});
    view.setBackgroundColor(Color::whiteColor());
    view.addSubview(mailFieldTitle({10, 8, 50, 30}, "To:"));
    view.addSubview(recipients_);
    view.addSubview(mailFieldTitle({10, 48, 70, 30}, "Subject:"));
    view.addSubview(subject_);
    // Only the body takes up a change in height; the fields above keep their rows and stretch in
    // width alone. It starts at 88 and is 488 high, reaching the form's 576.
    body_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    body_->setFont(Font::systemFontOfSize(15));
    body_->setEditable(true);
    body_->setAccessibilityLabel("Message");
    view.addSubview(body_);
    form->navigationItem().setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { cancel(); }));
    form->navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>("Send", BarButtonItemStyle::Done, this, [this](BarButtonItem&) { send(); }));
    pushViewController(form, false);
}

bool MailComposeViewController::canSendMail() {
    if (canSendMailOverride) return *canSendMailOverride;
    return desktopHasMailHandler();
}

void MailComposeViewController::setCanSendMailForTesting(std::optional<bool> canSend) {
    canSendMailOverride = canSend;
}

void MailComposeViewController::setToRecipients(const std::vector<std::string>& recipients) {
    std::string joined;
    // The space after each comma is for reading only: mailtoRecipients trims it off again. The
    // joined list replaces whatever the field held.
    for (const std::string& recipient : recipients) joined += (joined.empty() ? "" : ", ") + recipient;
    recipients_->setText(joined);
}

void MailComposeViewController::setSubject(const std::string& subject) {
    subject_->setText(subject);
    if (ViewController* form = topViewController()) form->navigationItem().setTitle(subject);
}

bool MailComposeViewController::setMessageBody(const std::string& body, bool isHTML) {
    if (isHTML) return false;
    body_->setText(body);
    return true;
}

std::string MailComposeViewController::mailtoLink() const {
    return "mailto:" + mailtoRecipients(recipients_->text()) + "?subject=" + percentEscapedComponent(subject_->text()) +
           "&body=" + percentEscapedComponent(withCrlfLineBreaks(body_->text()));
}

void MailComposeViewController::send() {
    SharedApplication::shared().openURL(mailtoLink());
    // Sent means that the link was handed to openURL, not that a mail program has delivered the
    // message.
    finish(MailComposeResult::Sent);
}

void MailComposeViewController::cancel() { finish(MailComposeResult::Cancelled); }

void MailComposeViewController::finish(MailComposeResult result) {
    // The locked pointer keeps the delegate alive through the call; if it is already gone, nobody
    // is told.
    if (auto delegate = delegate_.lock()) delegate->mailComposeControllerDidFinish(*this, result);
}

}  // namespace hv
