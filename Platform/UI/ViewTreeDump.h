#pragma once

#include <string>

namespace hv {

class View;

// The tree as stable indented text, one view a line: class, tag (when not
// 0), accessibility label or shown text in quotes, frame, alpha (when not
// 1); a hidden view is one line marked "hidden" with its subtree folded.
std::string dumpTree(const View& root);

}  // namespace hv
