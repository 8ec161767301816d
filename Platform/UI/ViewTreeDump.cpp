/*
 * Writes a view tree as text by appending to a single string while walking down it depth first.
 * dumpView prints a view's line and then its subviews, but hands a table over to dumpTable, which
 * groups rows by section and calls dumpView again for the cells. Depth counts indentation steps,
 * so lines under a section sit two steps below the table's own. Nothing is kept between calls.
 */
#include "ViewTreeDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Control.h"
#include "TableHeaderView.h"
#include "TableSectionIndexView.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "View.h"

namespace hv {

namespace {

// %g drops trailing zeros and keeps six significant digits: 44.0 prints as 44 and one third as
// 0.333333.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A line break becomes a backslash and an n, which keeps a view on one line whatever its text.
// Quotes and backslashes are escaped too, so the closing quote can be told from one in the text.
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

// Components are clamped before scaling and rounded to the nearest: 0.95 gives 242 and 1.2 gives
// 255. Alpha is not printed.
std::string rgb(const Color& color) {
    auto byte = [](double component) { return std::to_string(int(std::lround(std::clamp(component, 0.0, 1.0) * 255))); };
    return byte(color.red) + "," + byte(color.green) + "," + byte(color.blue);
}

void indent(int depth, std::string& out) { out.append(size_t(depth) * 2, ' '); }

// Declared ahead because dumpTable and dumpView call each other.
void dumpView(const View& view, int depth, std::string& out, const std::string& suffix = {});

// A table shows its index, then its rows in view under their sections'
// headers, each with the colour behind it; what else it holds comes first.
void dumpTable(const TableView& table, int depth, std::string& out) {
    // The cells and headers that the section lines below account for; the pass over the subviews
    // leaves them out so that they are not printed twice.
    std::set<const View*> listed;
    std::set<int> sections;
    for (const IndexPath& path : table.indexPathsForVisibleRows()) {
        listed.insert(table.cellForRowAtIndexPath(path));
        sections.insert(path[0]);
    }
    // Covers sections that have a header view but no visible row, which the rows alone would miss.
    for (int section = 0; section < table.numberOfSections(); ++section) {
        if (View* header = table.headerViewForSection(section)) {
            listed.insert(header);
            sections.insert(section);
        }
    }
    if (table.showsSectionIndex()) {
        indent(depth + 1, out);
        out += "index:";
        for (const std::string& title : table.sectionIndexTitles()) out += " " + title;
        out += "\n";
    }
    // The index view is left out because its titles have a line of their own above.
    for (auto& sub : table.subviews()) {
        if (!listed.count(sub.get()) && !dynamic_cast<const TableSectionIndexView*>(sub.get())) {
            dumpView(*sub, depth + 1, out);
        }
    }
    Color behind = table.backgroundColor();
    // The set iterates in ascending order, so sections come out by number whichever loop added
    // them.
    for (int section : sections) {
        indent(depth + 1, out);
        out += "section " + std::to_string(section);
        View* header = table.headerViewForSection(section);
        // The cast gives null for a missing header as well as for a custom one. A missing header
        // leaves just the section number, a standard one is reduced to its title, and a custom one
        // is dumped as a subtree.
        auto* standard = dynamic_cast<TableHeaderView*>(header);
        if (standard) out += " " + quoted(standard->title());
        out += "\n";
        if (header && !standard) dumpView(*header, depth + 2, out);
        for (const IndexPath& path : table.indexPathsForVisibleRows()) {
            if (path[0] != section) continue;
            TableViewCell* cell = table.cellForRowAtIndexPath(path);
            // A clear cell shows the table's colour through. When that is clear as well, the row
            // gets no colour at all.
            Color color = cell->backgroundColor().isClear() ? behind : cell->backgroundColor();
            dumpView(*cell, depth + 2, out, color.isClear() ? "" : " bg " + rgb(color));
        }
    }
}

void dumpView(const View& view, int depth, std::string& out, const std::string& suffix) {
    indent(depth, out);
    out += view.className();
    if (view.tag() != 0) out += " tag=" + std::to_string(view.tag());
    // The accessibility label wins; the shown text stands in only when the label is empty.
    std::string name = view.accessibilityLabel().empty() ? view.displayedText() : view.accessibilityLabel();
    if (!name.empty()) out += " " + quoted(name);
    Rect f = view.frame();
    out += " (" + number(f.minX()) + " " + number(f.minY()) + " " + number(f.width()) + " " + number(f.height()) + ")";
    // Where its content is scrolled to: its subviews show that much further up and left.
    if (Point shift = view.bounds().origin; shift != Point{})
        out += " scrolled " + number(shift.x) + "," + number(shift.y);
    if (view.alpha() != 1) out += " alpha=" + number(view.alpha());
    if (auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled()) out += " disabled";
    if (std::string state = view.dumpedState(); !state.empty()) out += " " + state;
    if (std::string value = view.accessibilityValue(); !value.empty()) out += " says " + quoted(value);
    // Added here rather than by the caller, because by the time this function returns the
    // subviews' lines already follow.
    out += suffix;
    // The view's own details are already written, so a hidden view still shows its frame and
    // state; only its subtree is left out.
    if (view.isHidden()) {
        out += " hidden\n";
        return;
    }
    out += "\n";
    // A table's subviews are printed by dumpTable alone; going on to the loop below would list
    // them a second time.
    if (auto* table = dynamic_cast<const TableView*>(&view)) return dumpTable(*table, depth, out);
    for (auto& sub : view.subviews()) dumpView(*sub, depth + 1, out);
}

}  // namespace

std::string dumpTree(const View& root) {
    std::string out;
    dumpView(root, 0, out);
    return out;
}

}  // namespace hv
