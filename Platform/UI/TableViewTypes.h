#pragma once

namespace hv {

enum class TableViewStyle { Plain, Grouped };

// How inserted, deleted and reloaded rows come and go.
enum class TableViewRowAnimation { None, Fade, Right, Left, Top, Bottom, Middle };

// Where scrollToRowAtIndexPath puts the row: None scrolls as little as
// needed to show it.
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

enum class TableViewCellSeparatorStyle { None, SingleLine };

enum class TableViewCellStyle {
    Default,  // image at the left, one text label
    Value1,   // text label at the left, detail label right-aligned at the right
    Subtitle,  // image at the left, the text label over a smaller grey detail label
};

enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

enum class TableViewCellSelectionStyle { None, Blue, Gray };

// What editing offers at a row's left: nothing, a delete control (a tap
// shows the Delete button; its tap commits) or an insert control (a tap
// commits).
enum class TableViewCellEditingStyle { None, Delete, Insert };

}  // namespace hv
