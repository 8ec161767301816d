#pragma once

namespace hv {

// How the editing of a text field ended: with its text kept (Return, Done, a
// touch elsewhere, the screen leaving), or cancelled by Escape, the field
// showing the text it had when the editing began (or when Return last kept
// it). A delegate that stores or sends the text as the editing ends does so
// only when it was kept.
enum class EditingEnd { Committed, Cancelled };

}  // namespace hv
