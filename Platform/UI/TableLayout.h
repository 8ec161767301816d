#pragma once

#include <optional>
#include <vector>

#include "Platform/Foundation/IndexPath.h"

namespace hv {

// Where a table's sections and rows lie along its height: each section its
// header, then its rows; a grouped table leaves a gap before each section
// and after the last. Rows are all of one height, or each of its own kept
// as running sums per section; the sections' tops are running sums too, so
// the row at an offset is found by binary search and a change costs the
// rows of its section and the sections after it. Paths are {section, row}.
class TableLayout {
public:
    struct Span {
        double top = 0;
        double height = 0;
        double bottom() const { return top + height; }
        bool operator==(const Span&) const = default;
    };

    // Empties the layout: sections added from now on are gap apart, and
    // their rows all rowHeight high, or each as high as its section gives.
    void reset(double sectionGap, double rowHeight, bool ownHeights);
    // Room above the first section (the table's header view); a reset
    // keeps it.
    void setTop(double top);
    double top() const { return top_; }
    void addSection(double headerHeight, int rows);
    void addSection(double headerHeight, const std::vector<double>& rowHeights);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;
    int totalRows() const { return totalRows_; }
    bool contains(const IndexPath& path) const;
    double height() const;
    double rowHeight() const { return rowHeight_; }
    bool hasOwnHeights() const { return ownHeights_; }

    Span header(int section) const;
    Span row(const IndexPath& path) const;
    // The header and the rows.
    Span section(int section) const;
    // The section whose header starts at or above the offset (the first
    // above them all); -1 without sections.
    int sectionAt(double y) const;
    // The row whose span holds the offset; none over a header, a gap or
    // beyond the rows.
    std::optional<IndexPath> rowAt(double y) const;
    // The first row that ends below the offset and the last that starts
    // above it: together, the rows that meet a stretch of the height.
    std::optional<IndexPath> firstRowEndingAfter(double y) const;
    std::optional<IndexPath> lastRowStartingBefore(double y) const;
    // How many rows of the section have their middle at or above the offset.
    int rowsCenteredAbove(int section, double y) const;
    // The path after this one, across sections; none after the last row.
    std::optional<IndexPath> next(const IndexPath& path) const;

    // A row's height counts only with own heights.
    void insertRow(const IndexPath& path, double height);
    void removeRow(const IndexPath& path);
    void setRowHeight(const IndexPath& path, double height);

private:
    struct Section {
        double top = 0;  // of its header, after the gap
        double headerHeight = 0;
        int rows = 0;
        // The bottom of each row from the top of the first; only with own heights.
        std::vector<double> rowBottoms;
    };
    double rowsTop(const Section& s) const { return s.top + s.headerHeight; }
    double rowsHeight(const Section& s) const;
    double rowBottom(const Section& s, int row) const;
    double rowTop(const Section& s, int row) const { return row == 0 ? 0 : rowBottom(s, row - 1); }
    // The first row of the section that ends below the offset from its first row's top.
    int rowEndingAfter(const Section& s, double local) const;
    void placeSectionsFrom(size_t first);
    void addSection(Section section);

    std::vector<Section> sections_;
    int totalRows_ = 0;
    double gap_ = 0;
    double top_ = 0;
    double rowHeight_ = 44;
    bool ownHeights_ = false;
};

}  // namespace hv
