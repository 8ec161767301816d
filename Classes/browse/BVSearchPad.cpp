/*
 * Connects the library search to the shared search bar on loading, and makes this screen's menu
 * item active when editing begins there.
 */
#include "BVSearchPad.h"

#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SearchBar.h"

namespace hv {

BVSearchPad::BVSearchPad(const std::string& title, const Value& command) : BVSearch(title, command) {
    navigationItem().setTitle(this->title());
}

void BVSearchPad::viewDidLoad() {
    SharedScreens* shared = SharedScreens::installed();
    // Without installed screens or a bar the view still loads.
    if (std::shared_ptr<SearchBar> bar = shared ? shared->searchBar() : nullptr) {
        bar->setAutocorrectionType(TextAutocorrectionType::No);
        setSearchBar(bar);
    }
    BVBase::viewDidLoad();
}

void BVSearchPad::searchBarTextDidBeginEditing(SearchBar&) { makeActiveMenuItem(); }

}  // namespace hv
