/*
 * Fills in the help screen once its view is loaded and records that it was shown; wasShown later
 * looks for that record.
 */
#include "HVHPadMain.h"

#include "Classes/shell/state/HovraAppAppDelegate.h"
#include "LaunchInterfaceFiles.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

namespace hv {

bool HVHPadMain::wasShown() {
    Value mark = HovraAppAppDelegate::getAppStateForKey(kHelpKey);
    // A missing mark, or one that is not the string "1.0", counts as not shown, so this text must
    // match the one viewDidLoad stores.
    return mark.isString() && mark.stringValue() == "1.0";
}

void HVHPadMain::viewDidLoad() {
    view().setBackgroundColor(Color::rgb255(199, 217, 240));
    if (auto* intro = dynamic_cast<Label*>(view().viewWithTag(LaunchInterfaceFiles::kTutorialIntroTag)))
        intro->setText(HovraAppAppDelegate::globalDictString(kIntroText, kIntroText));
    if (auto* exit = dynamic_cast<Button*>(view().viewWithTag(LaunchInterfaceFiles::kTutorialExitTag)))
        exit->setTitle(HovraAppAppDelegate::globalDictString("Skip Help", "Skip Help"), StateNormal);
    // Stored on loading, not on dismissal, so the screen counts as shown however it is left.
    HovraAppAppDelegate::addAppState("1.0", kHelpKey);
}

Control::Action HVHPadMain::actionNamed(const std::string& name) {
    // Any other name gets an empty action.
    if (name != "dismissMe") return {};
    return [this](Control&) { dismissModalViewControllerAnimated(true); };
}

}  // namespace hv
