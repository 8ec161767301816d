/*
 * Gathers deletions, insertions and reloads in three sorted lists, checks them against row counts,
 * and converts paths between the order before and the order after. Both conversions go through a
 * middle order, with the deleted rows out and the inserted ones not yet in. They rely on changes
 * that fit, so problemWith has to come back empty before the results are used.
 */
#include "TableRowUpdates.h"

#include <algorithm>

namespace hv {

namespace {

std::string describe(const IndexPath& path) {
    std::string text;
    for (int index : path) text += (text.empty() ? "" : ".") + std::to_string(index);
    return text;
}

bool within(const IndexPath& path, const std::vector<int>& rows) {
    return path.size() == 2 && path[0] >= 0 && size_t(path[0]) < rows.size() && path[1] >= 0 &&
           path[1] < rows[size_t(path[0])];
}

}  // namespace

void TableRowUpdates::add(std::vector<IndexPath>& to, const std::vector<IndexPath>& paths) {
    to.insert(to.end(), paths.begin(), paths.end());
    // The binary searches and the table's ordered removals need ascending paths, and a row named
    // twice must count once, or problemWith would expect a row too few.
    std::sort(to.begin(), to.end());
    to.erase(std::unique(to.begin(), to.end()), to.end());
}

void TableRowUpdates::deleteRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    add(deleted_, paths);
    deleteAnimation_ = animation;
}

void TableRowUpdates::insertRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    add(inserted_, paths);
    insertAnimation_ = animation;
}

void TableRowUpdates::reloadRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    add(reloaded_, paths);
    reloadAnimation_ = animation;
}

bool TableRowUpdates::isAnimated() const {
    auto animated = [](const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
        return !paths.empty() && animation != TableViewRowAnimation::None;
    };
    return animated(deleted_, deleteAnimation_) || animated(inserted_, insertAnimation_) ||
           animated(reloaded_, reloadAnimation_);
}

std::vector<int> TableRowUpdates::rowsIn(const std::vector<IndexPath>& paths, int section) {
    std::vector<int> rows;
    for (const IndexPath& path : paths) {
        if (path[0] == section) rows.push_back(path[1]);
    }
    return rows;
}

std::string TableRowUpdates::problemWith(const std::vector<int>& rowsBefore, const std::vector<int>& rowsAfter) const {
    if (rowsBefore.size() != rowsAfter.size()) {
        return "the number of sections went from " + std::to_string(rowsBefore.size()) + " to " +
               std::to_string(rowsAfter.size());
    }
    for (const IndexPath& path : deleted_) {
        if (!within(path, rowsBefore)) return "no row " + describe(path) + " to delete";
    }
    for (const IndexPath& path : reloaded_) {
        if (!within(path, rowsBefore)) return "no row " + describe(path) + " to reload";
        if (std::binary_search(deleted_.begin(), deleted_.end(), path)) {
            return "row " + describe(path) + " both deleted and reloaded";
        }
    }
    for (const IndexPath& path : inserted_) {
        if (!within(path, rowsAfter)) return "no place " + describe(path) + " to insert at";
    }
    for (size_t section = 0; section < rowsBefore.size(); ++section) {
        int s = int(section);
        // The subtraction cannot wrap below zero: by now each deleted path is known to exist, and
        // none is repeated. Five rows with two deleted and one inserted must give four.
        size_t expected = size_t(rowsBefore[section]) - rowsIn(deleted_, s).size() + rowsIn(inserted_, s).size();
        if (expected != size_t(rowsAfter[section])) {
            return "section " + std::to_string(section) + " has " + std::to_string(rowsAfter[section]) +
                   " rows, not the " + std::to_string(expected) + " the changes make";
        }
    }
    return {};
}

std::optional<IndexPath> TableRowUpdates::pathAfter(const IndexPath& before) const {
    if (std::binary_search(deleted_.begin(), deleted_.end(), before)) return std::nullopt;
    int row = before[1];
    // Deleted rows are compared with the old row, inserted ones with the running result. With row
    // 0 deleted and row 1 inserted, old row 2 becomes 1, then 2 again.
    for (int gone : rowsIn(deleted_, before[0])) row -= gone < before[1] ? 1 : 0;
    for (int added : rowsIn(inserted_, before[0])) row += row >= added ? 1 : 0;
    return IndexPath{before[0], row};
}

std::optional<IndexPath> TableRowUpdates::pathBefore(const IndexPath& after) const {
    if (std::binary_search(inserted_.begin(), inserted_.end(), after)) return std::nullopt;
    int row = after[1];
    for (int added : rowsIn(inserted_, after[0])) row -= added < after[1] ? 1 : 0;
    // Ascending order matters, as each deleted row put back may push the row past the next one.
    // With row 0 inserted and row 1 deleted, new row 2 becomes 1, then 2.
    for (int gone : rowsIn(deleted_, after[0])) row += gone <= row ? 1 : 0;
    return IndexPath{after[0], row};
}

}  // namespace hv
