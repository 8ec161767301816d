#pragma once

#include <string>

namespace hv {

class SearchBar;

// What a search bar tells: editing begins, the text changes (as typed, or
// cleared), the Search key, the Cancel button, editing ends. Each does
// nothing unless overridden; shouldBeginEditing answers yes.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
    virtual void searchBarBookmarkButtonClicked(SearchBar&) {}
    // Whether editing may end (the field keeps the keyboard when not).
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
};

}  // namespace hv
