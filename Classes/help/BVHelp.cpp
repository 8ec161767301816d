#include "BVHelp.h"

#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "HelpTextView.h"
#include "Platform/UI/ScrollView.h"

namespace hv {

BVHelp::BVHelp(const std::string& title) : helpController_(std::make_shared<HelpTextView>()) {
    navigationItem().setTitle(title.empty() ? StringTable::text("HELP", "Help") : title);
}

BVHelp::BVHelp(const std::string& title, const Value&) : BVHelp(title) {}

// Made at the help view's size, so that the help view, its margins both
// flexible, stays in the middle of whatever width the tab gives.
void BVHelp::loadView() {
    View& help = helpController_->view();
    auto scroll = std::make_shared<ScrollView>(Rect{{0, 0}, help.frame().size});
    scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scroll->setScrollsToTop(true);
    help.setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    scroll->setContentSize(help.frame().size);
    scroll->addSubview(helpController_->viewPointer());
    helpController_->setParent(*this);
    scroll->setBackgroundColor(help.backgroundColor());
    setView(scroll);
}

void BVHelp::showNowPlaying() { hv::showNowPlaying(*this); }

}  // namespace hv
