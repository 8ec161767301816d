/*
 * Builds the spoken label of the page dots from the current page number and the title of the
 * controller at that index in pages_.
 */
#include "NPUIPageControl.h"

#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/ViewController.h"

namespace hv {

NPUIPageControl::NPUIPageControl(const Rect& frame) : PageControl(frame) {
    setAccessibilityHint("Doble tap and hold. Then move left or right to change the page");
}

std::string NPUIPageControl::currentPageTitle() const {
    // The dot count and pages_ are set separately, so the current page may have no controller.
    if (currentPage() >= int(pages_.size()) || !pages_[size_t(currentPage())]) return "undefined";
    auto* page = dynamic_cast<const HVNowPlayingPage*>(pages_[size_t(currentPage())].get());
    if (!page) return "undefined";
    std::string title = page->pageTitle();
    return title.empty() ? page->pageName() : title;
}

std::string NPUIPageControl::accessibilityLabel() const {
    // Pages count from 0 but are spoken from 1.
    return "Page " + std::to_string(currentPage() + 1) + " of " + std::to_string(numberOfPages()) + ", " +
           currentPageTitle();
}

}  // namespace hv
