/*
 * Shows a long read-only text and lets the user search for a selected part of it. While the page
 * is visible it puts a Search item into the shared edit menu. Choosing it copies the selection,
 * reads it back from the pasteboard and pushes a server menu with the results.
 */
#include "BVTextView.h"

#include "BVMenu.h"
#include "BVMenuPad.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HovraColors.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TextView.h"

namespace hv {

BVTextView::BVTextView(const std::string& text, const std::string& title) : ViewController("Text") {
    if (TextView* page = textView()) {
        page->setEditable(false);
        page->setSelectable(true);
        page->setBackgroundColor(HovraColors::paleBackground());
        page->setText(text);
    }
    navigationItem().setTitle(title);
}

// The interface file's top view is the text view itself; the cast gives null for another kind of
// view.
TextView* BVTextView::textView() { return dynamic_cast<TextView*>(&view()); }

void BVTextView::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    addSearchMenu();
}

void BVTextView::viewWillDisappear(bool animated) {
    // The menu is shared by the whole program and the item's action captures this page, so it must
    // go when the page does.
    removeSearchMenu();
    ViewController::viewWillDisappear(animated);
}

void BVTextView::addSearchMenu() {
    MenuController& menu = MenuController::shared();
    if (!menu.acceptsCustomItems()) return;
    menu.setMenuItems({MenuController::Item(StringTable::text("SEARCH", "Search"), this, [this] {
        executeSearchCommand();
    })});
}

void BVTextView::removeSearchMenu() {
    MenuController& menu = MenuController::shared();
    if (menu.acceptsCustomItems()) menu.setMenuItems({});
}

// The selection goes through the pasteboard, as the user's copy would: it
// stays there for other programs.
void BVTextView::executeSearchCommand() {
    TextView* page = textView();
    if (!page || page->selectedText().empty()) return;
    page->copy();
    // Trimming only tests for a blank selection; the search gets the text as it was copied.
    std::optional<std::string> text = Pasteboard::general().string();
    if (!text || trimmedBlanks(*text).empty()) return;
    Value command = Value::dictionary({{"cmd", Value::array({"globalsearch", "items"})},
                                       {"params", Value::dictionary({{"menu", "globalsearch"}, {"search", *text}})}});
    auto search = BVMenu::initWithTitle<BVMenuPad>(StringTable::text("SEARCH", "Search"), command, Value(), Value(),
                                                   BVMenu::kRootSort);
    if (NavigationController* navigation = navigationController()) navigation->pushViewController(search, true);
}

}  // namespace hv
