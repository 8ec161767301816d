#pragma once

#include <memory>
#include <string>

#include "BVMenuPad.h"
#include "Platform/UI/SearchBarDelegate.h"

namespace hv {

// The search behind the search bar that covers all the server can search
// (its library and its music services): the search button sends the
// server's global search for the typed text and shows the reply as a
// server menu. Any change of the text drops the results and closes the
// levels opened from them; showing the screen again keeps them. Main
// thread only.
class BVGlobalSearchPad : public BVMenuPad, public SearchBarDelegate {
public:
    static constexpr int kCapacity = 100;

    // Idle, titled as given (empty: "Search"); the command is not used.
    static std::shared_ptr<BVGlobalSearchPad> initWithRootTitle(const std::string& title, const Value& command);

    // {"menu": "globalsearch", "search": the last search's text}.
    const Value& paramSet() const { return paramSet_; }

    // Appearing neither makes nor refreshes a list.
    void viewWillAppear(bool animated) override;
    void searchBarTextDidBeginEditing(SearchBar& bar) override;
    void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(SearchBar& bar) override;
    // Taken over from the local search: the bar's text is searched at once,
    // the keyboard left as it is.
    void searchBarHandedOver(SearchBar& bar) override;

private:
    // The search button's search of the trimmed text (empty: back to idle),
    // from the root level.
    void searchFor(const std::string& text);
    void setParamSet(const Value& params);
    // Back to idle: the list cancelled before it goes (a late page must
    // not reach the idle screen), the title reset, the table empty.
    void dropResults();
    void showTitle(const std::string& title);

    std::string idleTitle_;
    Value paramSet_;
};

}  // namespace hv
