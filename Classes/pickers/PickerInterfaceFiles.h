#pragma once

namespace hv {

// The pickers' interface files as code: "OptionsPickerPad" and
// "TimePickerPad", each a panel with the wheel (outlet "picker") and a Done
// button (action "doDone"). The pickers register them before loading.
class PickerInterfaceFiles {
public:
    // Registers every file once; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
