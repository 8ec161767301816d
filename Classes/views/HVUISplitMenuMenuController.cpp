#include "HVUISplitMenuMenuController.h"

#include <algorithm>
#include <utility>

#include "HVUINoTabBarController.h"
#include "HVUISplitMenuRow.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"

namespace hv {

namespace {

const Color kMenuBackground = Color::rgb255(229, 238, 248);
const Color kSelectedRow = Color::rgb255(145, 181, 225);

// One font for every row, made once.
const std::shared_ptr<Font>& rowFont() {
    static const std::shared_ptr<Font> font = Font::boldSystemFontOfSize(17);
    return font;
}

}  // namespace

void HVUISplitMenuMenuController::loadView() {
    auto list = std::make_shared<ScrollView>();
    list->setClipsToBounds(true);
    setView(std::move(list));
}

ScrollView& HVUISplitMenuMenuController::list() { return static_cast<ScrollView&>(view()); }

void HVUISplitMenuMenuController::viewDidLoad() {
    view().setBackgroundColor(kMenuBackground);
    reloadData();
}

void HVUISplitMenuMenuController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    reloadData();
}

void HVUISplitMenuMenuController::reloadData() {
    for (auto& row : rows_) row->removeFromSuperview();
    rows_.clear();
    const auto& tabs = delegate_->viewControllers();
    double width = view().bounds().size.width;
    for (size_t index = 0; index < tabs.size(); ++index) {
        auto row = std::make_shared<HVUISplitMenuRow>(Rect{0, kRowHeight * double(index), width, kRowHeight});
        row->setTitle(tabs[index]->tabBarItem().title, StateNormal);
        row->setImage(tabs[index]->tabBarItem().drawableImage(), StateNormal);
        row->setTitleColor(Color::black(), StateNormal);
        row->titleLabel().setFont(rowFont());
        row->setAccessibilityLabel(tabs[index]->tabBarItem().title);
        row->setAutoresizingMask(FlexibleWidth);
        row->addTarget(this, [this, index](Control&) { click(index); }, TouchUpInside);
        view().addSubview(row);
        rows_.push_back(row);
    }
    list().setContentSize({width, kRowHeight * double(tabs.size())});
    // The row at the old place keeps the mark but is not scrolled to: in a
    // new list it may be another tab, and the container selects its own
    // next; a scroll started for the old place would carry that one away.
    int kept = selectedRow_;
    selectedRow_ = kNoRow;
    markRow(kept);
}

void HVUISplitMenuMenuController::setSelectionForRow(int row) {
    if (markRow(row)) scrollToMiddleIfHidden(*rows_[size_t(row)]);
}

bool HVUISplitMenuMenuController::markRow(int row) {
    if (row < 0 || size_t(row) >= rows_.size()) return false;
    deselectRow();
    selectedRow_ = row;
    rows_[size_t(row)]->setBackgroundColor(kSelectedRow);
    return true;
}

void HVUISplitMenuMenuController::click(size_t index) {
    clicking_ = true;
    delegate_->setSelectedIndex(index, true);
    clicking_ = false;
}

// A row clicked stays where it is, under the pointer, so that a quick
// second click lands on it again; one selected otherwise comes to the
// middle unless it shows whole. A scroll still on its way to an earlier
// selection would carry the row off, so it stops where it is.
void HVUISplitMenuMenuController::scrollToMiddleIfHidden(const View& row) {
    const Rect shown = list().bounds();
    const Rect frame = row.frame();
    std::optional<double> target = std::exchange(scrollTarget_, std::nullopt);
    if (clicking_ || (frame.minY() >= shown.minY() && frame.maxY() <= shown.maxY())) {
        if (target && *target != list().contentOffset().y) list().setContentOffset(list().contentOffset(), false);
        return;
    }
    const double lowest = std::max(list().contentSize().height - shown.height(), 0.0);
    scrollTarget_ = std::clamp(frame.midY() - shown.height() / 2, 0.0, lowest);
    list().setContentOffset({0, *scrollTarget_}, true);
}

void HVUISplitMenuMenuController::deselectRow() {
    if (selectedRow_ != kNoRow && size_t(selectedRow_) < rows_.size())
        rows_[size_t(selectedRow_)]->setBackgroundColor(Color::clear());
    selectedRow_ = kNoRow;
}

}  // namespace hv
