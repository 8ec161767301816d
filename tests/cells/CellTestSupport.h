#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/cells/MenuCellScreen.h"
#include "Classes/cells/SBCellBase.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVMenu.h"
#include "Classes/library/ListSortMode.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppDelegate.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/support/Patience.h"

namespace hv {

// The screen the cells draw for: a table 400 points wide, the colours and
// play mode the test sets; it notes what the cells ask of it.
class TestMenuScreen : public MenuCellScreen {
public:
    static constexpr Color kText{0.1, 0.2, 0.3, 1};
    static constexpr Color kLightText{0.5, 0.5, 0.5, 1};
    static constexpr Color kBackground{0.9, 0.92, 0.95, 1};

    TableView& cellTableView() override { return *table; }
    int count() const override { return rows; }
    int minRowsForIndex() const override { return 26; }
    bool offsetItem() const override { return false; }
    int rowsInSection(int) override { return rows; }
    void selectRow(const IndexPath& path) override { selected.push_back(path); }
    void contextMenuForContentRow(const IndexPath& path) override { contextMenus.push_back(path); }
    void setImageLoader(bool) override { ++imageLoaderCalls; }
    void queueLinkCheck(const std::string& link, const Value&) override { checkedLinks.push_back(link); }
    bool rowsShowMenuIcons() override { return iconRows; }
    bool isMenu() const override { return nodeMenu; }
    bool isContextMenu() const override { return false; }
    bool useTouchToPlay() const override { return touchToPlay; }
    Color bvTextColor() const override { return kText; }
    Color bvLightTextColor() const override { return kLightText; }
    Color bvBackgroundColor() const override { return kBackground; }
    std::shared_ptr<View> bvAccessoryView() const override { return nullptr; }
    std::shared_ptr<DrawableImage> bvMenuImage(const std::shared_ptr<DrawableImage>& image) const override {
        return image;
    }
    Value playMode() const override { return mode; }
    std::string specialItemTrackText(bool play) const override { return play ? "Play all" : "Add All"; }
    bool usePlayShuffled() const override { return true; }
    Color bvSelectionColor() const override { return kLightText; }
    bool isSlideshow() const override { return slideshow; }
    bool dataInvalid() const override { return false; }
    Value findAction(const std::string&, const Value&, const std::optional<IndexPath>&) const override {
        return Value();
    }
    int doAction(const Value&, const Value&, bool) override { return -1; }
    void textFieldDidBeginEditing(TextField&) override {}
    void textFieldDidEndEditing(TextField&) override {}
    bool textFieldShouldReturn(TextField&) override { return false; }

    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 400, 600});
    int rows = 10;
    bool touchToPlay = false;
    bool slideshow = false;
    bool nodeMenu = false;
    bool iconRows = false;
    Value mode = Value("load");
    int imageLoaderCalls = 0;
    std::vector<std::string> checkedLinks;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> contextMenus;
};

// A menu of a track level with its number of playable tracks.
class TracksTestMenu : public HVMenu {
public:
    int playableTracks() const override { return tracks; }
    int tracks = 0;
};

// Menus made from reply data (ready on a later turn) and cells drawn for
// the test screen, on a manual clock.
class CellTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        AppDelegate::resetClassStateForTesting();
        HVAlbums::resetClassStateForTesting();
    }
    void TearDown() override {
        HVPlayer::resetClassStateForTesting();
        HVAlbums::resetClassStateForTesting();
        HVServer::resetClassStateForTesting();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }

    // A menu of the items, with the reply's other fields ("window", "base").
    template <class Menu = HVMenu>
    std::shared_ptr<Menu> menuOf(const Value& items, const Value& fields = Value::dictionary()) {
        Value data = fields.copy();
        data.setObject(Value(int(items.count())), Value("count"));
        data.setObject(items, Value("item_loop"));
        bool ready = false;
        auto menu = HVMenu::initWithData<Menu>(data, SortUnsorted, this,
                                               HVBaseList::ListAction("ready", [&](HVBaseList*) { ready = true; }), 100);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return ready; }, kPatience));
        return menu;
    }
    // A cell of the class drawn with the item of the menu, framed at its height.
    template <class Cell>
    std::shared_ptr<Cell> drawn(std::shared_ptr<SBCellBase> made, const Value& item, const std::shared_ptr<HVMenu>& list) {
        auto cell = std::static_pointer_cast<Cell>(made);
        cell->setFrame({0, 0, 400, cell->cellHeight()});
        cell->drawItem(item, list, screen);
        cell->layoutIfNeeded();
        return cell;
    }
    // A current server to resolve icon paths against; it is never reached,
    // so the artwork asked for waits in the queue.
    void useServer() {
        server = HVServer::initWithURLString("http://127.0.0.1:9/");
        ASSERT_TRUE(server);
        HVServer::setCurrentServer(server.get());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TestMenuScreen> screen = std::make_shared<TestMenuScreen>();
    std::shared_ptr<HVServer> server;
};

}  // namespace hv
