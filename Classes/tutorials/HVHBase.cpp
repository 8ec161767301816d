/*
 * Plays a tutorial from a table of named steps. Loading applies the table's set-up and arms the
 * first step; runStep then animates that step's blocks on the named outlets, settles which step
 * Next will show and arms the following one, so autoplay is a chain in which a step arms its
 * successor. Next and Back run a step directly and set manualSkip_, after which runStep goes on by
 * itself just for steps marked always. One name serves to find a step in the table and to cancel
 * its armed call.
 */
#include "HVHBase.h"

#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

const Color kTutorialBackground = Color::rgb255(199, 217, 240);
constexpr const char* kAccessibilitySeparator = " - \n - ";

}  // namespace

HVHBase::HVHBase(std::string interfaceFileName, const TutorialScript* script)
    : ViewController(std::move(interfaceFileName)), script_(script) {}

HVHBase::~HVHBase() = default;

View* HVHBase::outlet(const std::string& name) const {
    auto found = outlets_.find(name);
    return found == outlets_.end() ? nullptr : found->second.get();
}

Button* HVHBase::button(const std::string& name) const { return dynamic_cast<Button*>(outlet(name)); }

void HVHBase::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    // The root view goes to the base class and not into outlets_, so a script cannot reach it
    // under this name.
    if (name == "view") return ViewController::connectOutlet(name, view);
    outlets_[name] = view;
}

Control::Action HVHBase::actionNamed(const std::string& name) {
    if (name == "dismissMe") return [this](Control&) { dismissMe(); };
    if (name == "goBack") return [this](Control&) { goBack(); };
    if (name == "showNextPage") return [this](Control&) { showNextPage(); };
    return ViewController::actionNamed(name);
}

// ---- loading

void HVHBase::viewDidLoad() {
    setUpView();
    ViewController::viewDidLoad();
    // Next pressed within this first second cancels the armed intro and runs it at once, because
    // nextAction_ names the same step.
    arm(kIntroPage, kIntroDelay);
    nextAction_ = kIntroPage;
    manualSkip_ = false;
    if (Button* exit = button("exitButton")) exit->setTitle(StringTable::text("Skip Help", "Skip Help"), StateNormal);
    AppState::add("1.0", helpKey());
}

// Closed (skipped, popped, its popover gone), nobody sees its pages: what
// was armed would only move its pictures unseen.
void HVHBase::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    steps_.cancel();
}

void HVHBase::setUpView() {
    view().setBackgroundColor(kTutorialBackground);
    view().setOpaque(true);
    if (!script_) return;
    for (const TutorialScript::Change& change : script_->setUp) apply(change);
    std::string joined;
    for (const TutorialScript::Text& text : script_->texts) {
        std::string shown = StringTable::text(text.text, text.text);
        if (auto* textView = dynamic_cast<TextView*>(outlet(text.outlet))) textView->setText(shown);
        // The separator goes in front of every text but the first, and a text joins the label even
        // when its outlet is no text view.
        joined += (joined.empty() ? "" : kAccessibilitySeparator) + shown;
    }
    if (View* accView = outlet("accView")) accView->setAccessibilityLabel(joined);
}

// ---- pages

void HVHBase::showNextPage() {
    // Cancels just the page about to be run, so it does not play twice. Armed sub-steps have other
    // names and are left to the cancels list of the page.
    steps_.cancel(nextAction_);
    manualSkip_ = true;
    runStep(nextAction_);
}

// Back cancels every armed step, sub-steps too: one left running would
// bring a later page's pictures over the first.
void HVHBase::goBack() {
    steps_.cancel();
    manualSkip_ = true;
    runStep(kIntroPage);
}

void HVHBase::dismissMe() {
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    dismissModalViewControllerAnimated(true);
}

bool HVHBase::performEscape() {
    dismissMe();
    return true;
}

void HVHBase::setPopoverSizeForContent() { setContentSizeForViewInPopover(kPopoverSize); }

void HVHBase::runStep(const std::string& name) {
    // showNextPage passes nextAction_ itself as the name, so the name must be read here, before
    // nextAction_ is assigned further down.
    const TutorialScript::Step* step = script_ ? script_->step(name) : nullptr;
    if (!step) return;
    for (const std::string& cancelled : step->cancels) steps_.cancel(cancelled);
    for (const TutorialScript::Block& block : step->blocks) {
        auto changes = [&] {
            for (const TutorialScript::Change& change : block.changes) apply(change);
        };
        if (block.delay <= 0 && block.duration <= 0) {
            changes();
        } else {
            Animator::animate(block.duration, block.delay, AnimationCurve::EaseInOut, changes);
        }
    }
    // An explicit nextAction wins, so Next can jump over sub-steps: showEditMode arms
    // showEditMode1 but points Next at showDnD. A step marked always without a nextAction leaves
    // the target as it was.
    if (step->nextAction) {
        nextAction_ = *step->nextAction;
    } else if (!step->next.empty() && !step->always) {
        nextAction_ = step->next;
    }
    if (step->last) {
        if (Button* exit = button("exitButton")) {
            std::string title = StringTable::text("Exit", "Exit");
            exit->setTitle(title, StateNormal);
            exit->setAccessibilityLabel(title);
        }
    }
    // The wait counts from the start of this step, not from the end of its animations: a last
    // block with delay 1.6 and duration 0.3 ends at 1.9, well inside a wait of 5.
    if (!step->next.empty() && (step->always || !manualSkip_)) arm(step->next, waitBefore(*step));
}

// A sub-step goes on with its page's motion, at the animations' speed; the
// pause for reading a page keeps its length.
double HVHBase::waitBefore(const TutorialScript::Step& step) {
    // At speed 2 a sub-step's wait of 1.8 becomes 0.9, while a page's wait of 5 stays 5.
    return step.always ? step.wait / Animator::shared().speed() : step.wait;
}

void HVHBase::apply(const TutorialScript::Change& change) {
    for (const std::string& name : change.outlets) {
        View* view = outlet(name);
        if (!view) continue;
        if (change.alpha) view->setAlpha(*change.alpha);
        if (change.center) view->setCenter(*change.center);
    }
}

// ---- armed steps

void HVHBase::arm(const std::string& name, double delay) {
    steps_.perform(name, delay, [this, name] { runStep(name); });
}

}  // namespace hv
