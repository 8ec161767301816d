#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/nowplaying/MPBase.h"
#include "Classes/nowplaying/MultiPlayerScreens.h"
#include "Classes/nowplaying/NPUIMultiPlayer.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/server/QuietClient.h"
#include "tests/nowplaying/PadTestSupport.h"

namespace hv {

// The screens the page asks other subsystems for, made as plain screens and
// recorded as "what:argument".
class RecordingMultiPlayerScreens : public MultiPlayerScreens {
public:
    std::shared_ptr<ViewController> menuWithNodes(const std::string& title, const std::string& nodes) override {
        return made("menu:" + title + "/" + nodes);
    }
    std::shared_ptr<ViewController> activeConfigMenu(HVServer& server) override {
        return made("activeConfig:" + server.name());
    }
    std::shared_ptr<ViewController> otherConfigMenu(HVServer& server) override {
        return made("otherConfig:" + server.name());
    }
    std::shared_ptr<ViewController> multiPlayerHelp() override { return made("help:"); }

    std::vector<std::string> asked;
    std::shared_ptr<ViewController> last;

private:
    std::shared_ptr<ViewController> made(const std::string& what) {
        asked.push_back(what);
        return last = std::make_shared<ViewController>();
    }
};

// The iPad panel in a window beside a tab container, its players page in
// its popover, on a current server A of the fake music server with its
// streaming connection subscribed (commands reach the wire). Players are
// made by id and given their state as a status would; the fake's own player
// model stays off, so nothing it pushes changes them.
class MultiPlayerTest : public PadTest {
protected:
    void SetUp() override {
        AppState::remove(Value("hideServers"));
        // The help overlay seen: it would cover the page (its test asks for it).
        AppState::add(Value("1.0"), Value(MultiPlayerScreens::kHelpKey));
        PadTest::SetUp();
    }
    void TearDown() override {
        PadTest::TearDown();
        MPBase::resetClassStateForTesting();
        NPUIMultiPlayer::resetClassStateForTesting();
        other.stop();
    }

    // A real player of precise volume, switched on; on server A, alone in
    // its group, unless another server is given.
    HVPlayer* player(int n, const std::string& name, HVServer* on = nullptr) {
        return dressed(HVPlayer::HVPlayerWithID(idOf(n), on ? on : server.get()), name, !on || on == server.get());
    }
    // The device's own player on server A.
    HVPlayer* localPlayer(const std::string& name) {
        DeviceIdentity::setMAC(idOf(99));
        return dressed(HVPlayer::HVPlayerWithID(idOf(99), server.get()), name, true);
    }
    // A receiver waiting for set-up: a player of no server.
    HVPlayer* receiver(int n, const std::string& name) { return dressed(HVPlayer::HVPlayerWithID(idOf(n), nullptr), name, false); }
    static HVSyncedPlaylist* groupOf(const std::vector<HVPlayer*>& members) {
        return HVSyncedPlaylist::syncedPlaylistWithMaster(members.front(),
                                                          std::vector<HVPlayer*>(members.begin() + 1, members.end()));
    }
    // A second fake server, B, on a loopback address of its own, known and connected.
    std::shared_ptr<HVServer> otherServer() {
        other.setHost("127.0.0.2");
        EXPECT_TRUE(other.start());
        auto made = HVServer::initWithURLString(other.baseURL());
        EXPECT_TRUE(runUntil([&] { return subscribed(*made); }));
        return made;
    }

    void makeCurrent(HVPlayer* current) {
        HVPlayer::setCurrentPlayer(current);
        advance(0.1);
    }
    // The players popover open, the page's rows laid out.
    void openPage() {
        panel->showMultiPlayerScreen();
        settle();
    }
    // Laid out as a display would, with the transitions ended.
    void settle() {
        window->layoutIfNeeded();
        advance(0.5);
        window->layoutIfNeeded();
    }
    NPUIMultiPlayer& page() { return *std::dynamic_pointer_cast<NPUIMultiPlayer>(panel->playersPage()); }
    TableView& table() { return page().tableView(); }
    MPRootIpad* wrapper() {
        PopoverController* popover = panel->multiPlayerPopover();
        return popover ? dynamic_cast<MPRootIpad*>(popover->contentViewController().get()) : nullptr;
    }
    // The visible row of that spoken label (a player row: "Name. Player").
    TableViewCell* row(const std::string& label) {
        auto* cell = dynamic_cast<TableViewCell*>(driver->findByLabel(label));
        if (!cell) ADD_FAILURE() << "no row labelled " << label;
        return cell;
    }
    template <class V>
    V* tagged(TableViewCell* cell, int tag) {
        return cell ? dynamic_cast<V*>(cell->viewWithTag(tag)) : nullptr;
    }

    // The command words the fake server received for the player, after the
    // client went quiet.
    std::vector<std::string> sent(const HVPlayer* to, const std::string& prefix = "") {
        EXPECT_TRUE(waitUntilQuiet(fake, *server));
        std::vector<std::string> matching;
        for (const std::string& words : fake.commandTextsFor(to->playerID()))
            if (words.rfind(prefix, 0) == 0) matching.push_back(words);
        return matching;
    }
    void forgetSent() {
        ASSERT_TRUE(waitUntilQuiet(fake, *server));
        fake.clearRecords();
    }

    FakeMusicServer other;
    RecordingMultiPlayerScreens screens;
    Registration screensHook = MultiPlayerScreens::install(&screens);

private:
    HVPlayer* dressed(HVPlayer* made, const std::string& name, bool grouped) {
        made->setName(name);
        made->setIsplayer(true);
        made->setPower(SwitchOn);
        made->setVolFeatures(8);
        made->setDigitalVolumeControl(true);
        made->setVolume(50);
        // As a status forms them: every player of the current server is in a group.
        if (grouped) HVSyncedPlaylist::syncedPlaylistWithMaster(made, {});
        return made;
    }
};

}  // namespace hv
