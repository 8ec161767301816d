#pragma once

namespace hv {

// How a picker-driven field shows its picker: as its input view, where the
// keyboard would show (this platform's way), or as a panel of its own in
// the key window with keyboard notifications of the field's making, as on
// a platform whose text fields take no input views.
enum class PickerPlacement { InputView, OwnPanel };

}  // namespace hv
