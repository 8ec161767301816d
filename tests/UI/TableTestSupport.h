#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/ViewDriver.h"
#include "UITestSupport.h"

namespace hv {

inline std::string pathText(const IndexPath& path) { return std::to_string(path[0]) + "." + std::to_string(path[1]); }

// Rows named by the test in sections with titles and an index; it counts
// the cells it makes and the cells it is asked for, and notes what the user
// commits and moves (applying the change to its rows, as a screen does).
struct Rows : TableViewDataSource {
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> titles;
    std::vector<std::string> index;
    // Rows of odd index are made with another identifier.
    bool twoKinds = false;
    bool movable = false;
    // False: a move is heard but the rows stay as they are, as a screen does
    // that puts the rows back itself once its server answers.
    bool appliesMoves = true;
    std::function<bool(const IndexPath&)> editable;
    TableViewCellAccessoryType accessory = TableViewCellAccessoryType::None;
    // A deleted row is taken out of the table with this animation.
    TableViewRowAnimation deletion = TableViewRowAnimation::None;
    int cellsMade = 0;
    int cellsAsked = 0;
    std::vector<std::string> heard;

    // Sections of n rows each, titled by the letters from A, the letters also the index.
    static std::shared_ptr<Rows> lettered(int sectionCount, int rowsPerSection) {
        auto rows = std::make_shared<Rows>();
        for (int s = 0; s < sectionCount; ++s) {
            std::string letter(1, char('A' + s));
            rows->titles.push_back(letter);
            rows->index.push_back(letter);
            rows->sections.emplace_back();
            for (int r = 0; r < rowsPerSection; ++r) rows->sections.back().push_back(letter + " " + std::to_string(r));
        }
        return rows;
    }
    // One untitled section of rows "Row 0", "Row 1", ...
    static std::shared_ptr<Rows> plain(int count) {
        auto rows = std::make_shared<Rows>();
        rows->sections.emplace_back();
        for (int r = 0; r < count; ++r) rows->sections.back().push_back("Row " + std::to_string(r));
        return rows;
    }

    int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return int(sections[size_t(section)].size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        ++cellsAsked;
        std::string identifier = twoKinds && path[1] % 2 ? "odd" : "row";
        auto cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
            ++cellsMade;
        }
        cell->textLabel().setText(sections[size_t(path[0])][size_t(path[1])]);
        cell->setAccessoryType(accessory);
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, int section) override {
        return size_t(section) < titles.size() ? titles[size_t(section)] : "";
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return index; }
    int sectionForSectionIndexTitle(TableView&, const std::string& title, int) override {
        return int(std::find(titles.begin(), titles.end(), title) - titles.begin());
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath& path) override { return !editable || editable(path); }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& path) override {
        bool deletes = style == TableViewCellEditingStyle::Delete;
        heard.push_back((deletes ? "delete " : "insert ") + pathText(path));
        auto& rows = sections[size_t(path[0])];
        if (deletes) {
            rows.erase(rows.begin() + path[1]);
            table.deleteRowsAtIndexPaths({path}, deletion);
        } else {
            rows.insert(rows.begin() + path[1], "New");
            table.insertRowsAtIndexPaths({path}, TableViewRowAnimation::None);
        }
    }
    bool canMoveRowAtIndexPath(TableView&, const IndexPath&) override { return movable; }
    void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override {
        heard.push_back("move " + pathText(from) + " to " + pathText(to));
        if (!appliesMoves) return;
        std::string moved = sections[size_t(from[0])][size_t(from[1])];
        sections[size_t(from[0])].erase(sections[size_t(from[0])].begin() + from[1]);
        sections[size_t(to[0])].insert(sections[size_t(to[0])].begin() + to[1], moved);
    }
};

// Notes what the table tells its delegate, and answers as the test sets.
struct TableLog : TableViewDelegate {
    std::vector<std::string> heard;
    std::function<double(const IndexPath&)> rowHeight;
    double headerHeight = -1;
    std::function<std::optional<IndexPath>(const IndexPath&)> willSelect;
    std::function<TableViewCellEditingStyle(const IndexPath&)> editingStyle;
    std::function<IndexPath(const IndexPath&)> moveTarget;
    // Odd rows get a tint, as the library lists alternate their colours.
    bool alternate = false;
    int heightsAsked = 0;
    size_t mostVisible = 0;

    bool hasRowHeights(TableView&) override { return bool(rowHeight); }
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override {
        ++heightsAsked;
        return rowHeight(path);
    }
    double heightForHeaderInSection(TableView&, int) override { return headerHeight; }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) override {
        if (alternate) cell.setBackgroundColor(path[1] % 2 ? Color::rgb255(243, 247, 252) : Color::whiteColor());
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        heard.push_back("will select " + pathText(path));
        return willSelect ? willSelect(path) : path;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        heard.push_back("selected " + pathText(path));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override {
        heard.push_back("deselected " + pathText(path));
    }
    void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) override {
        heard.push_back("accessory " + pathText(path));
    }
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath& path) override {
        return editingStyle ? editingStyle(path) : TableViewCellEditingStyle::Delete;
    }
    IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView&, const IndexPath&, const IndexPath& proposed) override {
        heard.push_back("proposed " + pathText(proposed));
        return moveTarget ? moveTarget(proposed) : proposed;
    }
    void scrollViewDidScroll(ScrollView& scroll) override {
        mostVisible = std::max(mostVisible, static_cast<TableView&>(scroll).visibleCells().size());
    }
};

// A window-sized table of the rows, the log its delegate, and a driver.
class TableTest : public UITest {
protected:
    void TearDown() override {
        driver.reset();
        UITest::TearDown();
    }
    void build(TableViewStyle style = TableViewStyle::Plain, Rect frame = {0, 0, 1024, 768}) {
        if (table) table->removeFromSuperview();
        table = std::make_shared<TableView>(frame, style);
        table->setDataSource(rows);
        table->setDelegate(log);
        window->addSubview(table);
        window->layoutIfNeeded();
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    TableViewCell& cell(const IndexPath& path) {
        TableViewCell* found = table->cellForRowAtIndexPath(path);
        EXPECT_TRUE(found) << pathText(path);
        return *found;
    }
    // The part of a view (the view or a view inside it) with the label.
    static View* part(View& view, const std::string& label) {
        if (view.accessibilityLabel() == label) return &view;
        for (auto& sub : view.subviews()) {
            if (View* found = part(*sub, label)) return found;
        }
        return nullptr;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> shown;
        for (TableViewCell* c : table->visibleCells()) shown.push_back(c->displayedText());
        return shown;
    }

    std::shared_ptr<Rows> rows = Rows::plain(5);
    std::shared_ptr<TableLog> log = std::make_shared<TableLog>();
    std::shared_ptr<TableView> table;
    std::unique_ptr<ViewDriver> driver;
};

}  // namespace hv
