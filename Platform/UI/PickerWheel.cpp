/*
 * Scrolls a column of titles and makes user movements finish with a row in the middle band.
 * Snapper hears the end of a drag or glide and calls snap, which looks up the row at the band,
 * while the mouse wheel works out its target row directly. Both go through comeToRest, which
 * selects the row and tells the picker; selectRow alone tells it nothing. Once setTitles has run,
 * selected_ is -1 if there are no titles and a valid index otherwise.
 */
#include "PickerWheel.h"

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "GraphicsContext.h"
#include "PickerView.h"
#include "StringDrawing.h"

namespace hv {

namespace {

constexpr double kPickerWheelMargin = 12;
constexpr double kPickerWheelFontSize = 20;

}  // namespace

// The wheel's own listener: whatever moved it, it comes to rest on a row.
class PickerWheel::Snapper : public ScrollViewDelegate {
public:
    explicit Snapper(PickerWheel& wheel) : wheel_(wheel) {}
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        // A drag that turns into a glide is left alone here, and snaps when the glide ends.
        if (!willDecelerate) wheel_.snap();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { wheel_.snap(); }

private:
    PickerWheel& wheel_;
};

PickerWheel::PickerWheel(int component)
    : component_(component), snapper_(std::make_shared<Snapper>(*this)) {
    setDelegate(snapper_);
    setBackgroundColor(Color::whiteColor());
    setAccessibilityTraits(TraitAdjustable);
}

std::string PickerWheel::displayedText() const { return selected_ < 0 ? std::string() : titles_[size_t(selected_)]; }

void PickerWheel::setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    setContentSize({0, rowCount() * PickerView::kRowHeight});
    updateInsets();
    // Keeps the old row where it can: row 7 of 10 becomes row 4 when 5 titles remain, and a wheel
    // that had none starts at 0.
    selectRow(selected_ < 0 ? 0 : selected_, false);
    setNeedsDisplay();
}

void PickerWheel::layoutSubviews() {
    updateInsets();
    // A new height changes the offset that centres the row. During a drag or glide the offset is
    // left alone, or layout would pull the wheel back to the selected row.
    if (!isDragging() && !isDecelerating()) setContentOffset({0, offsetForRow(std::max(selected_, 0))});
}

// The first and last rows can reach the band in the middle.
void PickerWheel::updateInsets() {
    double inset = std::max(0.0, (bounds().height() - PickerView::kRowHeight) / 2);
    setContentInset({inset, 0, inset, 0});
}

double PickerWheel::offsetForRow(int row) const {
    // At height 216 row 0 rests at -(216 - 44) / 2 = -86, which is the top inset, and row 3 at 132
    // - 86 = 46.
    return row * PickerView::kRowHeight - (bounds().height() - PickerView::kRowHeight) / 2;
}

int PickerWheel::rowAtBand() const {
    if (titles_.empty()) return -1;
    // The inverse of offsetForRow: offset 46 at height 216 puts the middle at 154, and 154 / 44 =
    // 3.5 floors to row 3. The clamp covers offsets pulled past either end.
    double middle = contentOffset().y + bounds().height() / 2;
    return std::clamp(int(std::floor(middle / PickerView::kRowHeight)), 0, rowCount() - 1);
}

void PickerWheel::selectRow(int row, bool animated) {
    if (titles_.empty()) {
        selected_ = -1;
        return;
    }
    selected_ = std::clamp(row, 0, rowCount() - 1);
    setAccessibilityValue(titles_[size_t(selected_)]);
    setContentOffset({0, offsetForRow(selected_)}, animated);
    setNeedsDisplay();
}

void PickerWheel::snap() {
    int row = rowAtBand();
    if (row < 0) return;
    comeToRest(row);
}

void PickerWheel::comeToRest(int row) {
    // Selecting first means the picker's source already reads the new row when it is told.
    selectRow(row, true);
    if (auto* picker = dynamic_cast<PickerView*>(superview())) picker->wheelCameToRest(*this, row);
}

// Each turn moves the wheel at least one row its way, so short steps of
// the wheel are not snapped back where they started.
bool PickerWheel::scrollWheel(double, double dy, WheelInput) {
    if (titles_.empty() || dy == 0 || !isScrollEnabled()) return false;
    // The turn counts from the selected row's resting offset, not the current one, so turns
    // arriving during the easing add up. From row 2, dy 100 gives (88 + 100) / 44 = 4.27, so row
    // 4.
    int row = std::clamp(int(std::lround((offsetForRow(std::max(selected_, 0)) + dy - offsetForRow(0)) /
                                         PickerView::kRowHeight)),
                         0, rowCount() - 1);
    if (row == selected_) row = std::clamp(row + (dy > 0 ? 1 : -1), 0, rowCount() - 1);
    // At either end the clamp leaves the row unchanged, so nothing is reported, yet the turn still
    // counts as handled.
    if (row != selected_) comeToRest(row);
    return true;
}

void PickerWheel::drawRect(GraphicsContext& context, const Rect& rect) {
    const double rowHeight = PickerView::kRowHeight;
    auto font = Font::boldSystemFontOfSize(kPickerWheelFontSize);
    Rect visible = bounds();
    double bandTop = visible.minY() + (visible.height() - rowHeight) / 2;
    context.setFillColor(Color::rgb255(220, 228, 245));
    context.fillRect({visible.minX(), bandTop, visible.width(), rowHeight});
    // Draws just the rows that touch the dirty rectangle: y from 100 to 200 covers rows 2 to 4.
    // Without titles last is -1 and the loop is skipped.
    int first = std::max(0, int(std::floor(rect.minY() / rowHeight)));
    int last = std::min(rowCount() - 1, int(std::floor(rect.maxY() / rowHeight)));
    for (int row = first; row <= last; ++row) {
        Rect line{visible.minX() + kPickerWheelMargin, row * rowHeight + (rowHeight - font->lineHeight()) / 2,
                  visible.width() - 2 * kPickerWheelMargin, font->lineHeight()};
        context.setFillColor(row == selected_ ? Color::black() : Color::darkGray());
        drawInRect(context, titles_[size_t(row)], line, *font, LineBreakMode::TailTruncation, TextAlignment::Center);
    }
}

}  // namespace hv
