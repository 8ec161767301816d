#pragma once

#include <string>

#include "BVSearch.h"

namespace hv {

// The tablet's local search: made once at start as the root of the search
// tab, it takes the main window's search bar and, when the user starts
// typing into that bar while another tab shows, brings its own tab to the
// front so the results are seen. Main thread only.
class BVSearchPad : public BVSearch {
public:
    BVSearchPad(const std::string& title, const Value& command);

    void viewDidLoad() override;
    void searchBarTextDidBeginEditing(SearchBar& bar) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
};

}  // namespace hv
