#pragma once

#include <memory>
#include <string>

#include "Platform/UI/ViewController.h"

namespace hv {

class HelpTextView;
class Value;

// The Help tab's root screen: the help view in a scroll view as tall as the
// help view, its pages pushed onto this screen's navigation stack. Made by
// class name for the own item "HovraHelp". Main thread only.
class BVHelp : public ViewController {
public:
    // The title, or the server's "HELP" text when empty; the command is
    // not used.
    explicit BVHelp(const std::string& title = "");
    BVHelp(const std::string& title, const Value& command);

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    // The tab bar's now-playing action.
    void showNowPlaying();
    HelpTextView& helpController() { return *helpController_; }

private:
    std::shared_ptr<HelpTextView> helpController_;
};

}  // namespace hv
