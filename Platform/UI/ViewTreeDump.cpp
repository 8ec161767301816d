#include "ViewTreeDump.h"

#include <cstdio>

#include "View.h"

namespace hv {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

void dumpView(const View& view, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += view.className();
    if (view.tag() != 0) out += " tag=" + std::to_string(view.tag());
    std::string name = view.accessibilityLabel().empty() ? view.displayedText() : view.accessibilityLabel();
    if (!name.empty()) out += " " + quoted(name);
    Rect f = view.frame();
    out += " (" + number(f.minX()) + " " + number(f.minY()) + " " + number(f.width()) + " " + number(f.height()) + ")";
    if (view.alpha() != 1) out += " alpha=" + number(view.alpha());
    if (view.isHidden()) {
        out += " hidden\n";
        return;
    }
    out += "\n";
    for (auto& sub : view.subviews()) dumpView(*sub, depth + 1, out);
}

}  // namespace

std::string dumpTree(const View& root) {
    std::string out;
    dumpView(root, 0, out);
    return out;
}

}  // namespace hv
