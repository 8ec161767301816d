/*
 * Runs the splash screen around a help view that belongs to a controller of its own. The
 * constructor registers the interface files; building "SplashPad" then asks for the button's
 * action and hands over the views by name. viewDidLoad fills those views with text, colours and
 * the help view. The button and the escape gesture both end in dismissMe.
 */
#include "HVSplashHelp.h"

#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/StringTable.h"
#include "HelpInterfaceFiles.h"
#include "HelpTextView.h"
#include "Classes/views/HovraColors.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"

namespace hv {

namespace {

// Set during static initialization, so deepBlue() must not rely on a global that another source
// file initializes.
const Color kSplashText = HovraColors::deepBlue();
const Color kSplashBackground = Color::rgb255(199, 217, 240);

}  // namespace

HVSplashHelp::HVSplashHelp() : ViewController("SplashPad"), helpController_(std::make_shared<HelpTextView>()) {
    // The builders have to be registered before the view is first loaded, or "SplashPad" would
    // have no builder.
    HelpInterfaceFiles::registerAll();
}

void HVSplashHelp::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    // The cast takes its type from the member, so a view of another class leaves the outlet null;
    // viewDidLoad therefore tests each one before use.
    auto as = [&](auto& member) {
        member = std::dynamic_pointer_cast<typename std::decay_t<decltype(member)>::element_type>(view);
    };
    if (name == "scrollView") return as(scrollView_);
    if (name == "copyrightString") return as(copyrightString_);
    if (name == "helpLinkString") return as(helpLinkString_);
    if (name == "dismissButton") return as(dismissButton_);
    ViewController::connectOutlet(name, view);
}

Control::Action HVSplashHelp::actionNamed(const std::string& name) {
    // An empty action tells the builder to leave the control without a target.
    if (name != "dismissMe") return {};
    return [this](Control&) { dismissMe(); };
}

void HVSplashHelp::viewDidLoad() {
    View& help = helpController_->view();
    if (scrollView_) {
        // The content takes the help view's full size, so whatever exceeds the scroll view's frame
        // can be scrolled to.
        scrollView_->setContentSize(help.frame().size);
        scrollView_->addSubview(helpController_->viewPointer());
    }
    helpController_->setParent(*this);
    if (copyrightString_) {
        copyrightString_->setText(std::string(HelpTextView::kProductName) + " " + DeviceIdentity::bundleVersion());
        copyrightString_->setTextColor(kSplashText);
    }
    if (helpLinkString_) {
        helpLinkString_->setTextColor(kSplashText);
        helpLinkString_->setText(StringTable::text("You can get back to this help screen through \"Back->More->Help\"",
                                                   "You can get back to this help screen through \"Back->More->Help\""));
    }
    view().setBackgroundColor(kSplashBackground);
    if (dismissButton_) dismissButton_->setTitle(StringTable::text("Thank You!", "Thank You!"), StateNormal);
}

void HVSplashHelp::dismissMe() {
    // The presenter is asked to dismiss what it presents; without one, the request goes to this
    // controller itself.
    if (ViewController* presenter = presentingViewController()) {
        presenter->dismissModalViewControllerAnimated(true);
    } else {
        dismissModalViewControllerAnimated(true);
    }
}

bool HVSplashHelp::performEscape() {
    dismissMe();
    return true;
}

}  // namespace hv
