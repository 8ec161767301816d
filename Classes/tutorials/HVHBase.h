#pragma once

#include <map>
#include <memory>
#include <string>

#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/UI/ViewController.h"
#include "TutorialScript.h"

namespace hv {

class Button;

// The frame the tutorials share. Loading marks the tutorial shown and arms
// its first page a second later; each page fades and moves the pictures
// of the interface file as its script's table says and arms the next one,
// until the user presses Next or Back, after which pages change only on
// Next. Skip Help, "Exit" on the last page, closes it, and a closed
// tutorial plays nothing more: the steps it had armed end as it goes.
// Main thread only.
class HVHBase : public ViewController {
public:
    static constexpr const char* kHelpKey = "AllHelp";
    // The first page, the step every table begins with, a second after loading.
    static constexpr const char* kIntroPage = "showIntroPage";
    static constexpr double kIntroDelay = 1.0;
    static constexpr Size kPopoverSize{320, 460};

    ~HVHBase() override;

    // The application-state key that holds "1.0" once the tutorial loaded.
    virtual std::string helpKey() const { return kHelpKey; }

    // The actions of Next, Back and Skip Help / Exit.
    void showNextPage();
    void goBack();
    void dismissMe();
    // Escape is Skip Help (or Exit).
    bool performEscape() override;

    void setPopoverSizeForContent();
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    // The step Next shows; whether the user took over from the pages.
    const std::string& nextAction() const { return nextAction_; }
    bool manualSkip() const { return manualSkip_; }
    // An outlet of the interface file; nullptr for a name it has not.
    View* outlet(const std::string& name) const;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;

protected:
    // The tutorial of the interface file, played by the script (none: no pages).
    HVHBase(std::string interfaceFileName, const TutorialScript* script);

private:
    void setUpView();
    void runStep(const std::string& name);
    void apply(const TutorialScript::Change& change);
    void arm(const std::string& name, double delay);
    static double waitBefore(const TutorialScript::Step& step);
    Button* button(const std::string& name) const;

    const TutorialScript* script_;
    std::map<std::string, std::shared_ptr<View>> outlets_;
    std::string nextAction_;
    bool manualSkip_ = false;
    DelayedCalls steps_;
};

}  // namespace hv
