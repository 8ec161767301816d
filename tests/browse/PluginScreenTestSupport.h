#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVXML.h"
#include "Platform/UI/TextField.h"
#include "TrackScreenTestSupport.h"

namespace hv {

// Plug-in levels on the fake server: the podcast plug-in's tree
// (FakePlugin::podcasts) unless a test gives its own.
class PluginScreensTest : public TrackScreensTest {
protected:
    void givePlugin(FakePlugin plugin) {
        fake.library().changeContent([&](FakeLibraryContent& content) {
            std::erase_if(content.plugins, [&](const FakePlugin& p) { return p.command == plugin.command; });
            content.plugins.push_back(plugin);
        });
    }
    // The plug-in's top level shown in a tab, its rows loaded.
    std::shared_ptr<BVXML> topLevel(const std::string& command = "podcast") {
        return shownLoaded(std::make_shared<BVXML>("Podcasts", command));
    }
    // The level the screen pushed last, its rows loaded.
    std::shared_ptr<BVXML> pushedLevel() {
        auto level = std::dynamic_pointer_cast<BVXML>(column().topViewController()->shared_from_this());
        EXPECT_TRUE(level);
        if (!level) return nullptr;
        advance(0.4);
        EXPECT_TRUE(loaded(*level));
        window->layoutIfNeeded();
        return level;
    }
    static IndexPath pathOf(BVXML& screen, const std::string& name) {
        HVBaseList& rows = *screen.list();
        for (int row = 0; row < rows.count(); ++row) {
            Value entry = rows.entryForRow(row);
            if (entry["name"].stringValue() != name && entry["title"].stringValue() != name) continue;
            if (std::optional<IndexPath> path = rows.indexPathForRow(row, screen.offsetItem())) return *path;
        }
        ADD_FAILURE() << "no row " << name;
        return IndexPath{0, 0};
    }
    static void select(BVXML& screen, const IndexPath& path) {
        screen.didSelectRowAtIndexPath(screen.tableView(), path);
    }
    // The row's cell brought into view.
    TableViewCell* cellOf(BVXML& screen, const IndexPath& path) {
        screen.tableView().scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        return screen.tableView().cellForRowAtIndexPath(path);
    }
    TextField* searchField(BVXML& screen, const IndexPath& path) {
        TableViewCell* cell = cellOf(screen, path);
        return cell ? dynamic_cast<TextField*>(cell->viewWithTag(BVXML::kSearchFieldTag)) : nullptr;
    }
    // Types into the row's search field, tapped first.
    void typeInto(BVXML& screen, const IndexPath& path, const std::string& text) {
        TextField* field = searchField(screen, path);
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver->tap(*field)) << driver->problem();
        ASSERT_TRUE(driver->typeText(text)) << driver->problem();
    }
};

}  // namespace hv
