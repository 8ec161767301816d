#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PickerViewDataSource.h"
#include "View.h"

namespace hv {

class PickerWheel;

// The platform's picker view: side by side wheels (components) of titled
// rows, the selected row of each in the middle band. A wheel scrolls under
// a dragging finger and the mouse wheel, glides when thrown, and always
// comes to rest on a row, which it then selects and reports to the data
// source (held weakly). Main thread only.
class PickerView : public View {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kHeight = 216;

    explicit PickerView(const Rect& frame = {});
    ~PickerView() override;
    std::string className() const override { return "PickerView"; }
    // "row=N" for each wheel, in order.
    std::string dumpedState() const override;

    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    // Asks the data source again for the wheels, rows, titles and widths;
    // each wheel keeps its row where it still has it.
    void reloadAllComponents();
    void reloadComponent(int component);
    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    std::string titleForRow(int row, int component) const;
    // The component's width as laid out.
    double widthForComponent(int component) const;

    // -1 when the wheel has no rows (or there is no such wheel).
    int selectedRowInComponent(int component) const;
    // Turns the wheel to the row (kept within its rows), animated when asked;
    // the data source is not told.
    void selectRow(int row, int component, bool animated);
    // The wheel's view, for drivers: what a finger drags.
    View* wheelView(int component) const;

    void layoutSubviews() override;

private:
    friend class PickerWheel;
    void wheelCameToRest(PickerWheel& wheel, int row);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::vector<std::shared_ptr<PickerWheel>> wheels_;
};

}  // namespace hv
