#pragma once

#include <string>

#include "Platform/UI/ViewController.h"

namespace hv {

class TextView;

// A long text of the server's (a menu row's text area) on a page of its
// own, read-only and selectable: while the page shows, the edit menu of a
// selection offers "Search", which runs the server's global search for the
// selected text on a server-menu screen. Main thread only.
class BVTextView : public ViewController {
public:
    // The page of the interface file "Text" showing the text under the title.
    BVTextView(const std::string& text, const std::string& title);

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    // The page's text view; nullptr when the interface file is missing.
    TextView* textView();
    // Leaves the selection on the pasteboard and pushes the global search
    // for it; nothing without a selection.
    void executeSearchCommand();

private:
    void addSearchMenu();
    void removeSearchMenu();
};

}  // namespace hv
