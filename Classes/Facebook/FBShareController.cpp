/*
 * Turns an item into the feed dialog's parameters and shows that dialog, with or without a screen
 * behind it. With a screen, viewDidAppear opens the dialog with the screen as its delegate, and
 * each way the dialog can end leads to close. Both ways build their parameters in setupMessage.
 */
#include "FBShareController.h"

#include "Classes/JSON/ZBJSON.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "HVFacebook.h"
#include "Platform/Foundation/TextCase.h"

namespace hv {

namespace {

// The program's own links ("hovra://...") mean nothing on a feed.
bool isApplicationLink(const Value& link) { return link.isString() && lowercased(link.string()).starts_with("hovra"); }

// The item's name: its title, text or remote title (a number as its
// text), else the message.
Value itemName(const Value& item, const Value& message) {
    for (const char* key : {"title", "text", "remote_title"})
        if (Value name = stringForKey(item, key)) return name;
    return message;
}

// What the feed shows of the item: its name and the message, and where the
// public link leads.
Value attachmentOf(const Value& name, const Value& message, const Value& publicLink) {
    Value attachment = Value::dictionary({{"name", name}, {"description", message}});
    if (publicLink) attachment.setObject(publicLink, "href");
    return attachment;
}

}  // namespace

std::shared_ptr<FBShareController> FBShareController::initWithData(const Value& item) {
    // The constructor does not check its item, so anything but a dictionary is turned away here.
    if (!item.isDictionary()) return nullptr;
    return std::make_shared<FBShareController>(item);
}

FBShareController::FBShareController(Value item) : trackData_(std::move(item)) {
    setModalPresentationStyle(ModalPresentationStyle::CurrentContext);
}

Value FBShareController::setupMessage(const Value& item) {
    std::optional<std::string> found = BVRadios::findUrl(item);
    Value link = found ? BVRadios::createLinkShareData(*found)["url"] : Value();
    bool applicationLink = isApplicationLink(link);
    Value publicLink = link.isString() && !applicationLink ? link : Value();
    // Told whether the link is the program's own, since such a link is left out of "href" and
    // "link" below.
    std::optional<std::string> sharing = BVRadios::createSharingString(item, applicationLink);
    Value message = sharing ? Value(*sharing) : Value();

    Value params = Value::dictionary({{"user_message_prompt", "Share on Facebook"}});
    // The attachment needs a message, as its description and as the name of an item without one.
    // Without a message both are left out, and a public link still goes in by itself; if the JSON
    // text cannot be made, the message goes alone.
    if (message) {
        params.setObject(message, "message");
        ZBJSON json;
        std::optional<std::string> attachment = json.stringWithObject(attachmentOf(itemName(item, message), message, publicLink));
        if (attachment) params.setObject(*attachment, "attachment");
    }
    if (publicLink) params.setObject(publicLink, "link");
    return params;
}

void FBShareController::createFacebookPostDialog(const Value& item) {
    HVFacebook::sharedInstance()->dialog(kFeedDialog, setupMessage(item), {});
}

void FBShareController::viewDidLoad() { view().setBackgroundColor(Color::clear()); }

void FBShareController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The object must be owned by a shared_ptr, as initWithData makes it. The dialog call takes
    // the delegate weakly, so an open dialog does not keep this screen alive.
    auto self = std::static_pointer_cast<FBShareController>(shared_from_this());
    HVFacebook::sharedInstance()->dialog(kFeedDialog, setupMessage(trackData_), self);
}

void FBShareController::close() {
    // The presenting controller comes first and the parent stands in for it; with neither, nothing
    // is dismissed.
    ViewController* presenter = presentingViewController() ? presentingViewController() : parentViewController();
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}

}  // namespace hv
