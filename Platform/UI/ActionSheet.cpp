/*
 * Builds the sheet as a view covering the whole window. Both show methods first call cover(),
 * which attaches the sheet with a button filling it, and then buildPanel(), which lays the title
 * and choices on top. Taps on either end in dismissWithClickedButtonIndex(), which detaches the
 * sheet and reports an index into buttons_.
 */
#include "ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "Animator.h"
#include "Button.h"
#include "ButtonColumn.h"
#include "Font.h"
#include "Label.h"
#include "Window.h"

namespace hv {

namespace {

constexpr double kPanelWidth = 320;
constexpr double kMargin = 10;
constexpr double kTitleHeight = 30;
constexpr double kRiseTime = 0.3;

}  // namespace

// An empty title means no such button. With "Delete" as destructive, "Copy" and "Move" as others
// and "Cancel", the indices are 0, 1, 2 and 3; without "Delete" the cancel button is 2.
ActionSheet::ActionSheet(std::string title, std::string cancelButton, std::string destructiveButton,
                         std::vector<std::string> otherButtons)
    : title_(std::move(title)) {
    if (!destructiveButton.empty()) {
        destructiveIndex_ = 0;
        buttons_.push_back(std::move(destructiveButton));
    }
    for (auto& button : otherButtons) buttons_.push_back(std::move(button));
    if (!cancelButton.empty()) {
        cancelIndex_ = int(buttons_.size());
        buttons_.push_back(std::move(cancelButton));
    }
    setAccessibilityLabel("ActionSheet");
}

// Refuses when the view is in no window or the sheet is already up. Views left from an earlier
// showing are removed, so a sheet can be shown again.
bool ActionSheet::cover(View& someView) {
    Window* window = someView.window();
    if (!window || isVisible()) return false;
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    setFrame(window->bounds());
    // A tap beside the panel answers as the cancel button.
    auto outside = std::make_shared<Button>(bounds());
    outside->setAccessibilityLabel("ActionSheetDismiss");
    outside->addTarget(this, [this](Control&) { dismissWithClickedButtonIndex(cancelIndex_, true); }, TouchUpInside);
    addSubview(outside);
    // The sheet must already be held by a shared_ptr for shared_from_this() to work.
    window->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    return true;
}

// The title is shown whole, on as many lines as it takes (a question
// followed by the names it asks about): the panel grows with it.
void ActionSheet::buildPanel(bool withCancel, double y, double preferredX) {
    std::vector<std::string> shown = buttons_;
    // The cancel button is last, so dropping it leaves the other indices unchanged.
    if (!withCancel && cancelIndex_ >= 0) shown.pop_back();
    double width = kPanelWidth - 2 * kMargin;
    auto title = std::make_shared<Label>();
    title->setText(title_);
    title->setFont(Font::systemFontOfSize(14));
    title->setTextColor(Color::white(0.85));
    title->setTextAlignment(TextAlignment::Center);
    title->setNumberOfLines(0);
    double titleHeight = std::max(kTitleHeight, std::ceil(title->sizeThatFits({width, 0}).height));
    title->setFrame({kMargin, kMargin, width, titleHeight});
    double height = titleHeight + ButtonColumn::kRowHeight * double(shown.size()) + 2 * kMargin;
    Rect area = bounds();
    // The inner max keeps the upper limit from falling below 0, which std::clamp requires. In a
    // window 1024 wide the limit is 704, so a preferred 800 becomes 704; in one 300 wide x is 0.
    double x = std::clamp(preferredX, 0.0, std::max(0.0, area.size.width - kPanelWidth));
    y = std::clamp(y, 0.0, std::max(0.0, area.size.height - height));
    auto panel = std::make_shared<View>(Rect{x, y, kPanelWidth, height});
    panel->setBackgroundColor(Color::rgb255(23, 59, 102, 0.95));
    panel->layer().cornerRadius = 8;
    panel->addSubview(title);
    auto column = std::make_shared<ButtonColumn>(Point{kMargin, kMargin + titleHeight}, width, shown,
                                                 [this](int index) { dismissWithClickedButtonIndex(index, true); });
    column->setTitleColor(destructiveIndex_, Color::rgb255(200, 20, 20));
    panel->addSubview(column);
    // Added after the outside button, so it lies above it, and last, where showInView() looks for
    // it.
    addSubview(panel);
}

void ActionSheet::showFromRect(const Rect& rect, View& inView, bool) {
    if (!cover(inView)) return;
    // Converted after cover(), once the sheet has its frame and its place in the window.
    Rect anchor = inView.convertRectTo(rect, this);
    buildPanel(false, anchor.maxY(), anchor.midX() - kPanelWidth / 2);
}

void ActionSheet::showInView(View& view, bool animated) {
    if (!cover(view)) return;
    // The window's full height is passed as y and clamped, which sets the panel on the bottom
    // edge: at height 768, a panel 200 high starts at 568.
    buildPanel(true, bounds().size.height, bounds().size.width / 2 - kPanelWidth / 2);
    if (!animated) return;
    View& panel = *subviews().back();
    Point rest = panel.center();
    // Starts one panel height below its resting place, then rises to it.
    panel.setCenter({rest.x, rest.y + panel.bounds().size.height});
    Animator::animate(kRiseTime, [&] { panel.setCenter(rest); });
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
    // Leaving the superview may drop the last other reference; this one keeps the sheet alive
    // through the handler, which already finds it closed.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (clicked_) clicked_(*this, index);
}

}  // namespace hv
