#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/SearchBarDelegate.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

// A search screen as the search screens' library registers it by class
// name: what it was made with, and every text the bar told it of.
class StandInSearchScreen : public ViewController, public SearchBarDelegate {
public:
    StandInSearchScreen(std::string madeAs, std::string title, Value command)
        : madeAs(std::move(madeAs)), title(std::move(title)), command(std::move(command)) {}
    void searchBarTextDidBeginEditing(SearchBar&) override { heard.push_back("began"); }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override {
        typed.push_back(text);
        heard.push_back("text " + text);
    }
    void searchBarSearchButtonClicked(SearchBar&) override { heard.push_back("search"); }
    void searchBarHandedOver(SearchBar& bar) override { heard.push_back("handed " + bar.text()); }

    std::string madeAs;
    std::string title;
    Value command;
    std::vector<std::string> typed;
    // Each call of the bar, a few words each.
    std::vector<std::string> heard;
};

inline void registerStandInSearchScreens() {
    for (const char* name : {"BVSearchPad", "BVGlobalSearchPad"}) {
        ViewControllerRegistry::registerRootMaker(name, [name](const std::string& title, const Value& command) {
            return std::make_shared<StandInSearchScreen>(name, title, command);
        });
    }
}

inline StandInSearchScreen* standIn(const std::shared_ptr<ViewController>& screen) {
    return dynamic_cast<StandInSearchScreen*>(screen.get());
}

}  // namespace hv
