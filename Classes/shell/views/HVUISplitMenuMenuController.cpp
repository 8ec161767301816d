/*
 * Builds the split menu as a scroll view with one row for each view controller of the delegate,
 * taking titles and icons from their tab bar items. Loading and rotation both run the same full
 * rebuild, which lays the rows out for the current width and then restores the selection. A tap
 * passes the row's index to the delegate and does not paint the row; the highlight moves when
 * setSelectionForRow is called.
 */
#include "HVUISplitMenuMenuController.h"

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

// The static cast holds because loadView installs a ScrollView as the view; another root view
// there would break it.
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
        // Each row keeps the index it was built with, so a changed tab list needs reloadData
        // before taps match it.
        row->addTarget(this, [this, index](Control&) { delegate_->setSelectedIndex(index, true); }, TouchUpInside);
        view().addSubview(row);
        rows_.push_back(row);
    }
    list().setContentSize({width, kRowHeight * double(tabs.size())});
    int kept = selectedRow_;
    // Cleared first, so a kept row that no longer exists leaves nothing selected: with three tabs,
    // a kept 4 is refused below.
    selectedRow_ = kNoRow;
    setSelectionForRow(kept);
}

void HVUISplitMenuMenuController::setSelectionForRow(int row) {
    if (row < 0 || size_t(row) >= rows_.size()) return;
    deselectRow();
    selectedRow_ = row;
    rows_[size_t(row)]->setBackgroundColor(kSelectedRow);
    scrollToMiddleIfHidden(*rows_[size_t(row)]);
}

// A row that shows even in part stays where it is: it may be the one just
// clicked, and moving it away from the pointer would put another row under
// a quick second click.
void HVUISplitMenuMenuController::scrollToMiddleIfHidden(const View& row) {
    const Rect shown = list().bounds();
    const Rect frame = row.frame();
    if (frame.maxY() > shown.minY() && frame.minY() < shown.maxY()) return;
    // With 400 points showing and a row centred at 1000, the offset becomes 800, which puts the
    // row mid-view.
    list().setContentOffset({0, frame.midY() - shown.height() / 2}, true);
}

void HVUISplitMenuMenuController::deselectRow() {
    if (selectedRow_ != kNoRow && size_t(selectedRow_) < rows_.size())
        rows_[size_t(selectedRow_)]->setBackgroundColor(Color::clear());
    selectedRow_ = kNoRow;
}

}  // namespace hv
