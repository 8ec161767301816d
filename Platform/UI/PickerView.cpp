/*
 * Keeps one wheel subview per component in step with a weakly held data source, and answers
 * queries about rows from the wheels rather than from the source. Setting a source reloads
 * everything: wheels are added or dropped at the end, each gets fresh titles, and a later layout
 * pass divides the width. A wheel that settles calls back through wheelCameToRest, which passes
 * the row on to the source.
 */
#include "PickerView.h"

#include <algorithm>
#include <sstream>

#include "PickerWheel.h"

namespace hv {

PickerView::PickerView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white(0.85));
    setClipsToBounds(true);
}

PickerView::~PickerView() = default;

std::string PickerView::dumpedState() const {
    std::ostringstream state;
    for (const auto& wheel : wheels_) state << (wheel == wheels_.front() ? "" : " ") << "row=" << wheel->selectedRow();
    return state.str();
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadAllComponents();
}

void PickerView::reloadAllComponents() {
    auto source = dataSource_.lock();
    // With the source gone, or a negative count, this is 0 and the loop below drops every wheel.
    size_t count = source ? size_t(std::max(0, source->numberOfComponentsInPickerView(*this))) : 0;
    // Dropping from the end leaves the remaining wheels, with their selected rows, at their old
    // indexes.
    while (wheels_.size() > count) {
        wheels_.back()->removeFromSuperview();
        wheels_.pop_back();
    }
    while (wheels_.size() < count) {
        // The size before the push is the new wheel's index, so its component() matches its place
        // in wheels_.
        wheels_.push_back(std::make_shared<PickerWheel>(int(wheels_.size())));
        addSubview(wheels_.back());
    }
    for (size_t component = 0; component < count; ++component) reloadComponent(int(component));
    setNeedsLayout();
}

void PickerView::reloadComponent(int component) {
    auto source = dataSource_.lock();
    // Without a source the wheel keeps the titles it has.
    if (!source || component < 0 || size_t(component) >= wheels_.size()) return;
    std::vector<std::string> titles;
    int rows = source->numberOfRowsInComponent(*this, component);
    for (int row = 0; row < rows; ++row) titles.push_back(source->titleForRow(*this, row, component));
    wheels_[size_t(component)]->setTitles(std::move(titles));
}

int PickerView::numberOfComponents() const { return int(wheels_.size()); }

int PickerView::numberOfRowsInComponent(int component) const {
    View* wheel = wheelView(component);
    return wheel ? static_cast<PickerWheel*>(wheel)->rowCount() : 0;
}

std::string PickerView::titleForRow(int row, int component) const {
    View* wheel = wheelView(component);
    if (!wheel || row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return static_cast<PickerWheel*>(wheel)->titles()[size_t(row)];
}

double PickerView::widthForComponent(int component) const {
    View* wheel = wheelView(component);
    return wheel ? wheel->frame().width() : 0;
}

int PickerView::selectedRowInComponent(int component) const {
    View* wheel = wheelView(component);
    return wheel ? static_cast<PickerWheel*>(wheel)->selectedRow() : -1;
}

void PickerView::selectRow(int row, int component, bool animated) {
    if (View* wheel = wheelView(component)) static_cast<PickerWheel*>(wheel)->selectRow(row, animated);
}

View* PickerView::wheelView(int component) const {
    // The bounds check that the per-component queries rely on: they turn its nullptr into their
    // own empty answer.
    if (component < 0 || size_t(component) >= wheels_.size()) return nullptr;
    return wheels_[size_t(component)].get();
}

// The wheels side by side and centred, those asking for no width sharing
// what the others leave.
void PickerView::layoutSubviews() {
    if (wheels_.empty()) return;
    auto source = dataSource_.lock();
    std::vector<double> widths;
    double asked = 0;
    int open = 0;
    for (size_t component = 0; component < wheels_.size(); ++component) {
        double width = source ? source->widthForComponent(*this, int(component)) : 0;
        widths.push_back(width);
        asked += width;
        open += width <= 0;
    }
    // In a width of 320 with wheels asking 100, 0 and 0, the two open ones get (320 - 100) / 2 =
    // 110 each. Once the asked widths use up everything, the share is 0.
    double share = open ? std::max(0.0, bounds().width() - asked) / open : 0;
    double total = asked + share * open;
    // Two wheels of 100 in 320 start at 60. When the wheels are wider than the picker, the first
    // stays at the left edge and the overflow is clipped on the right.
    double x = bounds().minX() + std::max(0.0, (bounds().width() - total) / 2);
    for (size_t component = 0; component < wheels_.size(); ++component) {
        double width = widths[component] > 0 ? widths[component] : share;
        wheels_[component]->setFrame({x, bounds().minY(), width, bounds().height()});
        x += width;
    }
}

void PickerView::wheelCameToRest(PickerWheel& wheel, int row) {
    if (auto source = dataSource_.lock()) source->didSelectRow(*this, row, wheel.component());
}

}  // namespace hv
