#pragma once

#include <string>

namespace hv {

class View;

// The tree as stable indented text, one view a line: class, tag (when not
// 0), accessibility label or shown text in quotes, frame, alpha (when not
// 1), the view's state (a slider's "value=30", a button's mode), its
// accessibility value ("says" and the value in quotes); a hidden view is one line marked "hidden" with its subtree folded.
// A table view lists, under its own line: its section index as one line
// ("index: A B C"), what else it holds, then one line per section in view
// ("section 2", and the title of a standard header in quotes) with the
// section's custom header view and its rows in view below it, each row's
// cell line ending with the colour behind it ("bg 243,247,252": the cell's
// background colour, else the table's).
std::string dumpTree(const View& root);

}  // namespace hv
