#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/pickers/HVPickerDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/View.h"
#include "tests/UI/UITestSupport.h"

namespace hv {

// An owner of pickers that notes what they tell it, answering Done as set.
struct NotedPickerDelegate : HVPickerDelegate {
    std::vector<std::string> heard;
    bool answer = true;
    bool HVPickerShouldReturn(HVPicker&) override {
        heard.push_back("return");
        return answer;
    }
    void HVPickerDidShow(HVPicker&) override { heard.push_back("show"); }
    void HVPickerWillHide(HVPicker&) override { heard.push_back("hide"); }
};

// The Done button inside a picker's panel.
inline Button* doneButton(View& panel) {
    for (auto& sub : panel.subviews()) {
        if (auto* button = dynamic_cast<Button*>(sub.get()); button && button->displayedText() == "Done") return button;
    }
    return nullptr;
}

}  // namespace hv
