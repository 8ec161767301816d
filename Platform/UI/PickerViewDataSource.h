#pragma once

#include <string>

namespace hv {

class PickerView;

// Where a picker view's wheels and rows come from, and what it tells of a
// choice: the wheels (components), each one's rows, their titles and the
// wheel's width. Everything but the counts and titles has a default.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView&) { return 1; }
    virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
    virtual std::string titleForRow(PickerView& picker, int row, int component) = 0;
    // The wheel's width; 0 shares the picker's width evenly among the wheels
    // that ask for none.
    virtual double widthForComponent(PickerView&, int) { return 0; }
    // A wheel came to rest on a row, moved by a finger or the mouse wheel
    // (not when the row was selected from code).
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

}  // namespace hv
