#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/IndexPath.h"
#include "TableViewTypes.h"

namespace hv {

// Row changes taken together, as the platform takes them between
// beginUpdates and endUpdates: deleted and reloaded rows are named by where
// they were, inserted rows by where they will be. Each kind of change keeps
// the animation it was last given.
class TableRowUpdates {
public:
    void deleteRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    bool isEmpty() const { return deleted_.empty() && inserted_.empty() && reloaded_.empty(); }
    // Ascending.
    const std::vector<IndexPath>& deleted() const { return deleted_; }
    const std::vector<IndexPath>& inserted() const { return inserted_; }
    const std::vector<IndexPath>& reloaded() const { return reloaded_; }
    TableViewRowAnimation deleteAnimation() const { return deleteAnimation_; }
    TableViewRowAnimation insertAnimation() const { return insertAnimation_; }
    TableViewRowAnimation reloadAnimation() const { return reloadAnimation_; }
    // Whether every change is animated away (none is None).
    bool isAnimated() const;

    // What does not fit the rows per section before and after the changes
    // (empty when all fits).
    std::string problemWith(const std::vector<int>& rowsBefore, const std::vector<int>& rowsAfter) const;
    // Where a row is after the changes (a reloaded row stays in its place);
    // none for a deleted row.
    std::optional<IndexPath> pathAfter(const IndexPath& before) const;
    // Where a row was before the changes; none for an inserted row.
    std::optional<IndexPath> pathBefore(const IndexPath& after) const;

private:
    static void add(std::vector<IndexPath>& to, const std::vector<IndexPath>& paths);
    // The paths of the section, by row.
    static std::vector<int> rowsIn(const std::vector<IndexPath>& paths, int section);

    std::vector<IndexPath> deleted_;
    std::vector<IndexPath> inserted_;
    std::vector<IndexPath> reloaded_;
    TableViewRowAnimation deleteAnimation_ = TableViewRowAnimation::None;
    TableViewRowAnimation insertAnimation_ = TableViewRowAnimation::None;
    TableViewRowAnimation reloadAnimation_ = TableViewRowAnimation::None;
};

}  // namespace hv
