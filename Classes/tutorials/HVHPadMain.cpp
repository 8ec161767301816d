#include "HVHPadMain.h"

#include "Classes/shell/state/AppState.h"
#include "Classes/shell/state/StringTable.h"
#include "TutorialInterfaceFiles.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

namespace hv {

bool HVHPadMain::wasShown() {
    Value mark = AppState::get(kHelpKey);
    return mark.isString() && mark.stringValue() == "1.0";
}

void HVHPadMain::viewDidLoad() {
    view().setBackgroundColor(Color::rgb255(199, 217, 240));
    if (auto* intro = dynamic_cast<Label*>(view().viewWithTag(TutorialInterfaceFiles::kIntroTag)))
        intro->setText(StringTable::text(kIntroText, kIntroText));
    if (auto* exit = dynamic_cast<Button*>(view().viewWithTag(TutorialInterfaceFiles::kExitTag)))
        exit->setTitle(StringTable::text("Skip Help", "Skip Help"), StateNormal);
    AppState::add("1.0", kHelpKey);
}

Control::Action HVHPadMain::actionNamed(const std::string& name) {
    if (name != "dismissMe") return {};
    return [this](Control&) { dismissModalViewControllerAnimated(true); };
}

}  // namespace hv
