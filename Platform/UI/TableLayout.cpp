/*
 * Converts between vertical offsets in a table and its sections and rows, using arithmetic and
 * binary search. Rows either share one height or, with ownHeights_, have running bottoms stored
 * per section, measured from the top of its rows. Call reset first, since it picks the mode, then
 * add sections from the top down. Row edits correct the section's bottoms and then call
 * placeSectionsFrom, so that the lookups find correct section tops.
 */
#include "TableLayout.h"

#include <algorithm>
#include <cmath>

namespace hv {

// Leaves top_ alone, so an offset set earlier applies to the sections added next.
void TableLayout::reset(double sectionGap, double rowHeight, bool ownHeights) {
    sections_.clear();
    totalRows_ = 0;
    gap_ = sectionGap;
    rowHeight_ = std::max(rowHeight, 0.0);
    ownHeights_ = ownHeights;
}

void TableLayout::setTop(double top) {
    top_ = std::max(top, 0.0);
    if (!sections_.empty()) placeSectionsFrom(0);
}

// This form and the next hand over to each other when the mode needs the other kind of data. Each
// does so only in the mode the other accepts, so they can't loop.
void TableLayout::addSection(double headerHeight, int rows) {
    if (ownHeights_) return addSection(headerHeight, std::vector<double>(size_t(std::max(rows, 0)), rowHeight_));
    addSection(Section{0, headerHeight, std::max(rows, 0), {}});
}

void TableLayout::addSection(double headerHeight, const std::vector<double>& rowHeights) {
    if (!ownHeights_) return addSection(headerHeight, int(rowHeights.size()));
    Section section{0, headerHeight, int(rowHeights.size()), {}};
    double sum = 0;
    // Heights 44, 60 and 44 are stored as 44, 104 and 148. Raising negative heights to zero keeps
    // the bottoms in order for the binary searches.
    for (double height : rowHeights) section.rowBottoms.push_back(sum += std::max(height, 0.0));
    addSection(std::move(section));
}

void TableLayout::addSection(Section section) {
    totalRows_ += section.rows;
    sections_.push_back(std::move(section));
    placeSectionsFrom(sections_.size() - 1);
}

// Sections before first must already be placed. With top_ 0, a gap of 10, headers of 22 and three
// rows of 44, the tops are 10 and 10 + 22 + 132 + 10 = 174.
void TableLayout::placeSectionsFrom(size_t first) {
    double top = first == 0 ? top_ + gap_ : sections_[first - 1].top + sections_[first - 1].headerHeight +
                                         rowsHeight(sections_[first - 1]) + gap_;
    for (size_t i = first; i < sections_.size(); ++i) {
        sections_[i].top = top;
        top += sections_[i].headerHeight + rowsHeight(sections_[i]) + gap_;
    }
}

int TableLayout::numberOfRows(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[size_t(section)].rows : 0;
}

bool TableLayout::contains(const IndexPath& path) const {
    return path.size() == 2 && path[1] >= 0 && path[1] < numberOfRows(path[0]);
}

double TableLayout::height() const {
    if (sections_.empty()) return top_;
    const Section& last = sections_.back();
    return rowsTop(last) + rowsHeight(last) + gap_;
}

double TableLayout::rowsHeight(const Section& s) const {
    // An empty section has no bottoms, so back() must not be reached.
    if (s.rows == 0) return 0;
    return ownHeights_ ? s.rowBottoms.back() : s.rows * rowHeight_;
}

double TableLayout::rowBottom(const Section& s, int row) const {
    return ownHeights_ ? s.rowBottoms[size_t(row)] : (row + 1) * rowHeight_;
}

TableLayout::Span TableLayout::header(int section) const {
    const Section& s = sections_.at(size_t(section));
    return {s.top, s.headerHeight};
}

TableLayout::Span TableLayout::row(const IndexPath& path) const {
    const Section& s = sections_.at(size_t(path.at(0)));
    // A row out of range is pulled to the nearest one, while a bad section throws. The inner max
    // keeps the clamp's limits in order when there are no rows.
    int r = std::clamp(path.at(1), 0, std::max(s.rows - 1, 0));
    if (s.rows == 0) return {rowsTop(s), 0};
    double top = rowTop(s, r);
    return {rowsTop(s) + top, rowBottom(s, r) - top};
}

TableLayout::Span TableLayout::section(int section) const {
    const Section& s = sections_.at(size_t(section));
    return {s.top, s.headerHeight + rowsHeight(s)};
}

// Finds the last section whose top is at or above y, so the gap below a section counts as its own.
// Above the first section the answer is 0; -1 means there are no sections.
int TableLayout::sectionAt(double y) const {
    if (sections_.empty()) return -1;
    auto after = std::upper_bound(sections_.begin(), sections_.end(), y,
                                  [](double value, const Section& s) { return value < s.top; });
    return std::max(int(after - sections_.begin()) - 1, 0);
}

// Gives s.rows when no row ends after local. With rows of 44, local 44 gives row 1. Taking the min
// before the cast keeps a huge offset from overflowing int.
int TableLayout::rowEndingAfter(const Section& s, double local) const {
    if (local < 0) return 0;
    if (!ownHeights_) return rowHeight_ > 0 ? int(std::min(std::floor(local / rowHeight_), double(s.rows))) : s.rows;
    return int(std::upper_bound(s.rowBottoms.begin(), s.rowBottoms.end(), local) - s.rowBottoms.begin());
}

std::optional<IndexPath> TableLayout::rowAt(double y) const {
    int section = sectionAt(y);
    if (section < 0) return std::nullopt;
    const Section& s = sections_[size_t(section)];
    double local = y - rowsTop(s);
    // Headers and gaps hold no row; the upper test also keeps the index below s.rows.
    if (local < 0 || local >= rowsHeight(s)) return std::nullopt;
    return IndexPath{section, rowEndingAfter(s, local)};
}

std::optional<IndexPath> TableLayout::firstRowEndingAfter(double y) const {
    for (int section = std::max(sectionAt(y), 0); section < numberOfSections(); ++section) {
        const Section& s = sections_[size_t(section)];
        int row = rowEndingAfter(s, y - rowsTop(s));
        if (row < s.rows) return IndexPath{section, row};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableLayout::lastRowStartingBefore(double y) const {
    for (int section = sectionAt(y); section >= 0; --section) {
        const Section& s = sections_[size_t(section)];
        double local = y - rowsTop(s);
        if (s.rows == 0 || local <= 0) continue;
        // The rows that start above the offset: the first, and those after a bottom above it.
        int starting = 1;
        if (ownHeights_) {
            // The last bottom is left out because no row starts there. With bottoms 44, 104, 148
            // and local 104, one bottom lies above, so two rows start and row 1 is returned.
            starting += int(std::lower_bound(s.rowBottoms.begin(), s.rowBottoms.end() - 1, local) - s.rowBottoms.begin());
        } else {
            starting = rowHeight_ > 0 ? int(std::min(std::ceil(local / rowHeight_), double(s.rows))) : s.rows;
        }
        return IndexPath{section, std::min(starting, s.rows) - 1};
    }
    return std::nullopt;
}

// Counts the rows whose middle is at or above y. With rows of 44 and local 66, floor(1.5 + 0.5)
// gives 2, for the middles 22 and 66.
int TableLayout::rowsCenteredAbove(int section, double y) const {
    const Section& s = sections_.at(size_t(section));
    double local = y - rowsTop(s);
    if (!ownHeights_ && rowHeight_ <= 0) return local >= 0 ? s.rows : 0;
    if (!ownHeights_) return int(std::clamp(std::floor(local / rowHeight_ + 0.5), 0.0, double(s.rows)));
    int low = 0, high = s.rows;
    while (low < high) {
        int middle = (low + high) / 2;
        bool above = (rowTop(s, middle) + rowBottom(s, middle)) / 2 <= local;
        if (above) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::optional<IndexPath> TableLayout::next(const IndexPath& path) const {
    if (path[1] + 1 < numberOfRows(path[0])) return IndexPath{path[0], path[1] + 1};
    // Empty sections are passed over, so the result is a row that exists.
    for (int section = path[0] + 1; section < numberOfSections(); ++section) {
        if (numberOfRows(section) > 0) return IndexPath{section, 0};
    }
    return std::nullopt;
}

// An index equal to the row count appends. A height of 30 put at row 1 of bottoms 44, 104, 148
// gives 44, 74, 134, 178; with one shared height the argument is ignored.
void TableLayout::insertRow(const IndexPath& path, double height) {
    Section& s = sections_.at(size_t(path.at(0)));
    int row = std::clamp(path.at(1), 0, s.rows);
    if (ownHeights_) {
        height = std::max(height, 0.0);
        auto at = s.rowBottoms.insert(s.rowBottoms.begin() + row, rowTop(s, row) + height);
        for (++at; at != s.rowBottoms.end(); ++at) *at += height;
    }
    ++s.rows;
    ++totalRows_;
    placeSectionsFrom(size_t(path[0]));
}

void TableLayout::removeRow(const IndexPath& path) {
    if (!contains(path)) return;
    Section& s = sections_[size_t(path[0])];
    if (ownHeights_) {
        // Measured before the erase removes the bottom it depends on. Dropping row 1 of 44, 104,
        // 148 leaves 44, 88.
        double height = rowBottom(s, path[1]) - rowTop(s, path[1]);
        auto at = s.rowBottoms.erase(s.rowBottoms.begin() + path[1]);
        for (; at != s.rowBottoms.end(); ++at) *at -= height;
    }
    --s.rows;
    --totalRows_;
    placeSectionsFrom(size_t(path[0]));
}

void TableLayout::setRowHeight(const IndexPath& path, double height) {
    if (!ownHeights_ || !contains(path)) return;
    Section& s = sections_[size_t(path[0])];
    // The difference shifts this row's bottom and those below: row 0 going from 44 to 50 turns 44,
    // 104 into 50, 110.
    double change = std::max(height, 0.0) - (rowBottom(s, path[1]) - rowTop(s, path[1]));
    for (auto at = s.rowBottoms.begin() + path[1]; at != s.rowBottoms.end(); ++at) *at += change;
    placeSectionsFrom(size_t(path[0]));
}

}  // namespace hv
