#pragma once

#include <memory>

#include "Classes/FBRequest/FBDialogDelegate.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// "Share on Facebook": posts an item (its share data) to the person's feed
// through the site's feed dialog. The screen shows nothing of its own: the
// dialog opens over the window once the screen has appeared, and however it
// ends (posted, cancelled, failed) the screen closes without a word. Main
// thread only.
class FBShareController : public ViewController, public FBDialogDelegate {
public:
    static constexpr const char* kFeedDialog = "feed";

    // nullptr when there is no item (nothing to present).
    static std::shared_ptr<FBShareController> initWithData(const Value& item);
    explicit FBShareController(Value item);

    // The feed dialog's parameters for an item: the prompt, the message, the
    // attachment's JSON text and, for a public link, the link. A link of
    // the program's own ("hovra...") is not public: it goes into the
    // message instead.
    static Value setupMessage(const Value& item);
    // The feed dialog for the item, with no screen and nobody to tell.
    static void createFacebookPostDialog(const Value& item);

    const Value& trackData() const { return trackData_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    void dialogDidComplete(FBDialog&) override { close(); }
    void dialogDidNotComplete(FBDialog&) override { close(); }
    void dialogDidFailWithError(FBDialog&, const Error&) override { close(); }

private:
    void close();

    Value trackData_;
};

}  // namespace hv
