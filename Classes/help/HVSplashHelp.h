#pragma once

#include <memory>
#include <string>

#include "Platform/UI/ViewController.h"

namespace hv {

class Button;
class HelpTextView;
class Label;
class ScrollView;

// The splash the first start presents as a form sheet (interface file
// "SplashPad"): the help view in its scroll view under the version line,
// a hint where the help is found again and "Thank You!", which dismisses
// it. Main thread only.
class HVSplashHelp : public ViewController {
public:
    HVSplashHelp();

    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void dismissMe();
    // Escape is "Thank You!".
    bool performEscape() override;
    HelpTextView& helpController() { return *helpController_; }

private:
    std::shared_ptr<HelpTextView> helpController_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<Label> copyrightString_;
    std::shared_ptr<Label> helpLinkString_;
    std::shared_ptr<Button> dismissButton_;
};

}  // namespace hv
