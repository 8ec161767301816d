#pragma once

#include <string>

#include "EditingEnd.h"

namespace hv {

class SearchBar;

// What a search bar tells: editing begins, the text changes (as typed,
// cleared, or back to what it was when Escape cancels the editing), the
// Search key, the Cancel button, editing ends, kept or cancelled; and the
// bar coming to this delegate from another. Each does nothing unless
// overridden; shouldBeginEditing answers yes.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
    virtual void searchBarBookmarkButtonClicked(SearchBar&) {}
    // Whether editing may end (the field keeps the keyboard when not); not
    // asked when Escape cancels it.
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&, EditingEnd) {}
    // The bar tells this delegate from now on in place of another, holding
    // what was typed into it meanwhile (one search takes over from another).
    virtual void searchBarHandedOver(SearchBar&) {}
};

}  // namespace hv
