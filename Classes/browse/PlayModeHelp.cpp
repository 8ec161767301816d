/*
 * Shows the installed tutorial over the tabs and keeps the decision about it. The key and the
 * maker are shared by every PlayModeHelp, while each object has its own decided_. show() looks at
 * decided_ alone, so the stored mark counts only when didShow(false) is asked first.
 */
#include "PlayModeHelp.h"

#include <functional>
#include <memory>
#include <string>

#include "Classes/appstate/AppState.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/Foundation/HookSlot.h"

namespace hv {

namespace {

struct InstalledHelp {
    std::string helpKey;
    HookSlot<std::function<std::shared_ptr<ViewController>()>> maker;
};

InstalledHelp& installedHelp() {
    static auto* help = new InstalledHelp;
    return *help;
}

}  // namespace

Registration PlayModeHelp::install(BVBase::ContextHelp help) {
    installedHelp().helpKey = help.helpKey;
    return installedHelp().maker.install(std::move(help.make));
}

bool PlayModeHelp::didShow(bool force) {
    if (force || decided_) return decided_ = true;
    // Without the tutorial there is nothing to show, and nothing to mark.
    if (!installedHelp().maker) return true;
    // The mark is compared as text, so a stored "1" would not count as seen.
    if (AppState::get(installedHelp().helpKey).stringValue() == "1.0") return decided_ = true;
    return false;
}

// Two appearances within the delay ask twice: the second finds it decided.
void PlayModeHelp::show() {
    if (decided_) return;
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    const auto& maker = installedHelp().maker;
    std::shared_ptr<ViewController> help = maker ? maker.get()() : nullptr;
    if (!tabs || !help) return;
    help->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    tabs->presentModalViewController(help, true);
    // Decided only after presenting: without tabs or an overlay, show() returned earlier and a
    // later call may try again.
    didShow(true);
}

}  // namespace hv
