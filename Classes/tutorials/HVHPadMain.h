#pragma once

#include <string>

#include "HVHBase.h"

namespace hv {

// The main screen's tutorial, as far as the launch needs it: a form sheet
// from the interface file "HVHPadMain" with its introduction and the Skip
// Help control. Loading it marks it shown (the application state "1.0"
// under its help key), so the launch shows it once. Its pages come with
// the other tutorials. Main thread only.
class HVHPadMain : public HVHBase {
public:
    static constexpr const char* kHelpKey = "MainHelp";
    static constexpr const char* kIntroText =
        "Main Screen\n\nHovra for iPad has all main control elements easily accessible on the main screen.\n"
        "This tutorial will give you a brief overview over some special items on that screen.";

    HVHPadMain() : HVHBase("HVHPadMain") {}
    static bool wasShown();
    void viewDidLoad() override;
    Control::Action actionNamed(const std::string& name) override;
};

}  // namespace hv
