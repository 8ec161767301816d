/*
 * Draws the index's titles in equal slots and turns a finger's height into a title for the table
 * to jump to. The slot height and the column's top are worked out from the bounds at each use, so
 * drawing and touch agree after a resize. Tracking goes on before the first lookup and off when
 * the finger lifts or the touch is cancelled.
 */
#include "TableSectionIndexView.h"

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "GraphicsContext.h"
#include "TableView.h"
#include "TextLayout.h"
#include "TextLayoutCache.h"
#include "Touch.h"

namespace hv {

namespace {

// The most a title takes of the index's height, and the room above and below the column.
constexpr double kMostSlotHeight = 16;
constexpr double kMargin = 6;

const Font& titleFont() {
    static const auto font = Font::boldSystemFontOfSize(12);
    return *font;
}

}  // namespace

TableSectionIndexView::TableSectionIndexView() { setOpaque(false); }

void TableSectionIndexView::setTitles(const std::vector<std::string>& titles) {
    // A table reloading its rows hands the same titles again.
    if (titles == titles_) return;
    titles_ = titles;
    setNeedsDisplay();
}

double TableSectionIndexView::slotHeight() const {
    if (titles_.empty()) return 0;
    // An index 300 high with 26 titles gives (300 - 12) / 26, about 11 each; with 5 titles the
    // limit of 16 holds. An index lower than its margins gives 0.
    return std::min(kMostSlotHeight, std::max(bounds().height() - 2 * kMargin, 0.0) / double(titles_.size()));
}

double TableSectionIndexView::columnTop() const {
    return bounds().minY() + (bounds().height() - slotHeight() * double(titles_.size())) / 2;
}

Rect TableSectionIndexView::rectForTitle(size_t index) const {
    if (index >= titles_.size()) return {};
    return {bounds().minX(), columnTop() + slotHeight() * double(index), bounds().width(), slotHeight()};
}

int TableSectionIndexView::titleAt(double y) const {
    if (titles_.empty() || slotHeight() <= 0) return -1;
    int index = int(std::floor((y - columnTop()) / slotHeight()));
    return std::clamp(index, 0, int(titles_.size()) - 1);
}

size_t TableSectionIndexView::drawnEvery() const {
    double slot = slotHeight();
    if (slot <= 0) return 1;
    return std::max<size_t>(1, size_t(std::ceil(titleFont().lineHeight() / slot)));
}

void TableSectionIndexView::drawRect(GraphicsContext& context, const Rect& rect) {
    context.setFillColor(Color::white(0.3));
    const size_t every = drawnEvery();
    for (size_t i = 0; i < titles_.size(); i += every) {
        Rect slot = rectForTitle(i);
        if (!slot.intersects(rect)) continue;
        auto layout = TextLayoutCache::shared().layout(titles_[i], titleFont(), kWidth, LineBreakMode::Clip,
                                                       TextAlignment::Center);
        Size size = layout->size();
        Point origin{slot.minX(), slot.midY() - size.height / 2};
        context.drawText(*layout, origin);
        context.recordString(titles_[i], {origin, {slot.width(), size.height}}, titleFont());
    }
}

void TableSectionIndexView::setTracking(bool tracking) {
    setBackgroundColor(tracking ? Color::white(0, 0.2) : Color::clear());
    // Forgetting the title lets a new touch on the same one jump again.
    if (!tracking) touched_ = -1;
}

void TableSectionIndexView::touch(const TouchList& touches) {
    int index = titleAt(touches.front()->locationInView(this).y);
    // A finger resting within one title's slot makes the table jump once, not at each movement.
    if (index < 0 || index == touched_) return;
    touched_ = index;
    auto* table = dynamic_cast<TableView*>(superview());
    if (table) table->touchSectionIndexTitle(titles_[size_t(index)]);
}

void TableSectionIndexView::touchesBegan(const TouchList& touches) {
    setTracking(true);
    touch(touches);
}

void TableSectionIndexView::touchesMoved(const TouchList& touches) { touch(touches); }

void TableSectionIndexView::touchesEnded(const TouchList&) { setTracking(false); }

void TableSectionIndexView::touchesCancelled(const TouchList&) { setTracking(false); }

}  // namespace hv
