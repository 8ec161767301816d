#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PanelTestSupport.h"
#include "Classes/nowplaying/NPUIPlaylistListener.h"
#include "Classes/nowplaying/NPUIPlaylistPad.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"

namespace hv {

// What a view following the playlist page heard, as "changed" and "track".
class RecordingPlaylistListener : public NPUIPlaylistListener {
public:
    void notifyPlaylistChange(const Notification&) override { heard.push_back("changed"); }
    void notifyCurrentTrackChanged(const Notification&) override { heard.push_back("track"); }
    std::vector<std::string> take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

// The panel the page's long press and clear confirmation reach.
class PlaylistSharedScreens : public SharedScreens {
public:
    View* spinner() override { return nullptr; }
    HVUINoTabBarController* tabBarController() override { return nullptr; }
    std::shared_ptr<ViewController> getNowPlaying() override { return nullptr; }
    ViewController* NPviewController() override { return panel; }
    ViewController* panel = nullptr;
};

// The iPad playlist page in its popover wrapper on a window, driven by the
// panel, which follows the fake server's player Kitchen as in a run: the
// player's status reaches the panel, the panel tells the page, the page
// loads its pages and sends its edits over the wire. Time is the test's
// clock.
class PlaylistTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (HasFatalFailure()) return;
        // Made on the test's clock, which its timer runs on.
        page = std::make_shared<NPUIPlaylistPad>();
        wrapper = std::make_shared<MPRootIpad>(page);
        popover = std::make_shared<PopoverController>(wrapper);
        shared.panel = panel.get();
        panel->setPages(nullptr, page);
        window->makeKeyAndVisible();
        wrapper->setPopoverController(popover);
        popover->presentPopoverFromRect({500, 0, 40, 40}, *window, PopoverArrowAny, false);
        RunLoop::main().drain();
    }
    void TearDown() override {
        advance(1);
        driver.reset();
        if (popover) popover->dismissPopoverAnimated(false);
        popover.reset();
        wrapper.reset();
        page.reset();
        window.reset();
        PanelTest::TearDown();
    }

    // A track of the generated playlist: "Track n" (1-based), of album n % 7 + 1.
    static Value generatedTrack(int index) {
        return Value::dictionary({{"id", 1000 + index},
                                  {"title", "Track " + std::to_string(index + 1)},
                                  {"artist", "Artist " + std::to_string(index % 3)},
                                  {"album", "Album " + std::to_string(index % 7 + 1)},
                                  {"album_id", index % 7 + 1},
                                  {"duration", 60 + index}});
    }
    static Value generatedPlaylist(int count) {
        Value tracks = Value::array();
        for (int i = 0; i < count; ++i) tracks.addObject(generatedTrack(i));
        return tracks;
    }
    // Kitchen with the tracks, playing the one at the index; the page
    // holds them all once the function returns.
    void kitchenPlays(const Value& tracks, int index) {
        FakePlayer kitchen = FakePlayer::kitchen();
        kitchen.playlist = tracks;
        kitchen.index = index;
        kitchen.mode = "play";
        fake.playerModel().addPlayer(kitchen);
        ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(kitchen.id) != nullptr; }));
        kitchenPlayer = HVPlayer::findPlayer(kitchen.id);
        HVPlayer::setCurrentPlayer(kitchenPlayer);
        ASSERT_TRUE(loadedAll(int(tracks.count())));
    }
    // Lets the pages come, 0.5 s apart, until the page holds the count.
    bool loadedAll(int count) {
        for (int step = 0; step < 1000; ++step) {
            if (!quiet()) return false;
            if (page->heldCount() == count && page->numTracks() == count && !page->isLoading()) return true;
            advance(0.5, 0.5);
        }
        return false;
    }
    // The server's playlist changes as another client's command would
    // change it, and its status is pushed.
    void serverChangesPlaylist(const std::function<void(FakePlayer&)>& change) {
        fake.playerModel().changePlayer(kitchenPlayer->playerID(), change);
        fake.playerModel().pushPlayerStatus(kitchenPlayer->playerID());
    }
    // The commands sent for the player, in the order they arrived.
    std::vector<Value> commandsArrived(const HVPlayer* to) const {
        std::vector<Value> commands;
        for (const FakeBayeuxMessage& bayeux : fake.cometdMessages()) {
            Value request = bayeux.message["data"]["request"];
            if (bayeux.channel == "/slim/request" && request.objectAtIndex(0).stringValue() == to->playerID())
                commands.push_back(request.objectAtIndex(1));
        }
        return commands;
    }
    // The status pages the page asked for, as "start count".
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const Value& words : commandsArrived(kitchenPlayer))
            if (words.objectAtIndex(0).stringValue() == "status" && words.objectAtIndex(3).stringValue() == "tags:uBjJKlaxdeN")
                pages.push_back(words.objectAtIndex(1).stringValue() + " " + words.objectAtIndex(2).stringValue());
        return pages;
    }

    BVTableView& table() { return *page->tableView(); }
    TableViewCell* cellAt(int index) {
        table().scrollToRowAtIndexPath(NPUIPlaylist::pathOf(index), TableViewScrollPosition::Middle, false);
        table().layoutIfNeeded();
        return table().cellForRowAtIndexPath(NPUIPlaylist::pathOf(index));
    }
    // The titles held, in order.
    std::vector<std::string> heldTitles() const {
        std::vector<std::string> titles;
        for (const Value& track : page->theList().items()) titles.push_back(track["title"].stringValue());
        return titles;
    }
    static std::vector<std::string> titlesOf(const Value& tracks) {
        std::vector<std::string> titles;
        for (const Value& track : tracks.items()) titles.push_back(track["title"].stringValue());
        return titles;
    }
    std::vector<std::string> serverTitles() {
        return titlesOf(fake.playerModel().player(kitchenPlayer->playerID())->playlist);
    }

    PlaylistSharedScreens shared;
    Registration sharedHook = SharedScreens::install(&shared);
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<NPUIPlaylistPad> page;
    std::shared_ptr<MPRootIpad> wrapper;
    std::shared_ptr<PopoverController> popover;
    std::unique_ptr<ViewDriver> driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t, 0.05); });
    HVPlayer* kitchenPlayer = nullptr;
};

}  // namespace hv
