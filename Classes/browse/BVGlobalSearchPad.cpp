/*
 * Turns the search bar's text into a global search command and shows the reply as a menu. The
 * parameters and the command must agree, so both change together in setParamSet. A search first
 * returns to the root level, then reloads the menu list it has or makes the first one. Edited text
 * cancels and drops that list and brings back the idle title.
 */
#include "BVGlobalSearchPad.h"

#include "Classes/library/HVMenu.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TableView.h"

namespace hv {

std::shared_ptr<BVGlobalSearchPad> BVGlobalSearchPad::initWithRootTitle(const std::string& title, const Value&) {
    std::string shown = title.empty() ? StringTable::text("SEARCH", "Search") : title;
    auto screen = std::make_shared<BVGlobalSearchPad>();
    screen->idleTitle_ = shown;
    screen->setParamSet(Value::dictionary({{"menu", "globalsearch"}}));
    // The command must exist by now: setParamSet has just built it from the menu name, still
    // without a search text.
    screen->beginRootMenu(shown, screen->cmd(), Value(), Value(), kRootSort);
    return screen;
}

void BVGlobalSearchPad::setParamSet(const Value& params) {
    paramSet_ = params;
    setCmd(Value::dictionary({{"cmd", Value::array({"globalsearch", "items"})}, {"params", paramSet_}}));
}

void BVGlobalSearchPad::viewWillAppear(bool animated) { BVBase::viewWillAppear(animated); }

void BVGlobalSearchPad::showTitle(const std::string& title) {
    beginScreen(title, sortOrder());
    navigationItem().setTitle(title);
}

void BVGlobalSearchPad::searchBarTextDidBeginEditing(SearchBar&) { makeActiveMenuItem(); }

void BVGlobalSearchPad::searchBarTextDidChange(SearchBar&, const std::string&) {
    if (NavigationController* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    dropResults();
}

void BVGlobalSearchPad::dropResults() {
    if (HVBaseList* results = list()) results->cancel();
    setList(nullptr);
    showTitle(idleTitle_);
    if (hasTableView()) tableView().reloadData();
}

void BVGlobalSearchPad::searchBarSearchButtonClicked(SearchBar& bar) {
    bar.resignFirstResponder();
    searchFor(std::string(trimmedBlanks(bar.text())));
}

void BVGlobalSearchPad::searchBarHandedOver(SearchBar& bar) { searchFor(std::string(trimmedBlanks(bar.text()))); }

void BVGlobalSearchPad::searchFor(const std::string& text) {
    if (NavigationController* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    if (text.empty()) return dropResults();
    Value params = paramSet_.copy();
    // The new text replaces the last one under the same key, so earlier searches never pile up in
    // the parameters.
    params.setObject(text, "search");
    setParamSet(params);
    // Searching again without an edit finds the list still there and reloads it; after an edit
    // dropResults has removed it.
    if (HVMenu* results = menuList()) {
        results->setCmd(cmd().copy());
        refreshView(1);
        return;
    }
    setList(HVMenu::initWithCommand(cmd(), "", kRootSort, this, listAction(), kCapacity));
}

}  // namespace hv
