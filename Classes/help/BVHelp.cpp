#include "BVHelp.h"

#include "Classes/shell/state/StringTable.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "HelpTextView.h"
#include "Platform/UI/ScrollView.h"

namespace hv {

BVHelp::BVHelp(const std::string& title) : helpController_(std::make_shared<HelpTextView>()) {
    navigationItem().setTitle(title.empty() ? StringTable::text("HELP", "Help") : title);
}

BVHelp::BVHelp(const std::string& title, const Value&) : BVHelp(title) {}

void BVHelp::loadView() {
    auto scroll = std::make_shared<ScrollView>(Rect{});
    scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scroll->setScrollsToTop(true);
    View& help = helpController_->view();
    scroll->setContentSize(help.frame().size);
    scroll->addSubview(helpController_->viewPointer());
    helpController_->setParent(*this);
    scroll->setBackgroundColor(help.backgroundColor());
    setView(scroll);
}

void BVHelp::showNowPlaying() { hv::showNowPlaying(*this); }

}  // namespace hv
