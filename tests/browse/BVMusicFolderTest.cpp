// The music folder on the fake server's recorded library: folders 11 "Noise
// Collective" (one subfolder, 15) and 12 "Peer Tone Ensemble" (13 "Sine
// Studies" with tracks 4-6, 14 "Square Moods" with 7 and 8).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVMusicFolder.h"
#include "Classes/library/HVAlbums.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "TrackScreenTestSupport.h"

namespace hv {
namespace {

class BVMusicFolderTest : public TrackScreensTest {
protected:
    void TearDown() override {
        BVMusicFolder::setShuffleStartPicker(nullptr);
        TrackScreensTest::TearDown();
    }
    std::shared_ptr<BVMusicFolder> folder(int id) {
        return shown<BVMusicFolder>("Level", item({{"folder_id", id}}), BVMusicFolder::kFileNameSort);
    }
    std::shared_ptr<BVMusicFolder> topLevel() { return shownLoaded(std::make_shared<BVMusicFolder>("", Value())); }
    // The playing commands a tap sent (what the model asks meanwhile left out).
    std::vector<Value> tapRow(BVBase& screen, const IndexPath& path) {
        std::vector<Value> sent = sentBy([&] { screen.didSelectRowAtIndexPath(screen.tableView(), path); });
        std::erase_if(sent, [](const Value& command) {
            std::string first = command.objectAtIndex(0).stringValue();
            return first != "playlist" && first != "playlistcontrol";
        });
        return sent;
    }
    // The table path of the level's track numbered `playlistIndex`; the
    // special row for 0.
    static IndexPath pathOfTrack(BVMusicFolder& screen, int playlistIndex) {
        if (playlistIndex == 0) return IndexPath{0, 0};
        HVBaseList& level = *screen.list();
        for (int row = 0; row < level.count(); ++row) {
            if (level.entryForRow(row)["playlistIndex"].intValue() != playlistIndex) continue;
            if (std::optional<IndexPath> path = level.indexPathForRow(row, screen.offsetItem())) return *path;
        }
        ADD_FAILURE() << "no track numbered " << playlistIndex;
        return IndexPath{0, 0};
    }
    void setServerVersion(const std::string& version) {
        FakeServerInfo info = fake.playerModel().serverInfo();
        info.version = version;
        fake.playerModel().setServerInfo(info);
        ASSERT_TRUE(runUntil([&] { return server->version() == version; }));
    }
    // Tracks 1-3, 7 and 8 also in folder 12, after its subfolder "00 Extras"
    // (folder 14 renamed, emptied): there a track's row is not its place
    // among the tracks.
    void putTracksBesideSubfolders() {
        fake.library().changeContent([](FakeLibraryContent& content) {
            for (FakeFolderItem& entry : content.folders) {
                if (entry.type == "track" && entry.parentId != 13) entry.parentId = 12;
                if (entry.id == 14) entry.filename = "00 Extras";
            }
        });
    }
};

TEST_F(BVMusicFolderTest, ATrackPlaysTheLevelFromItsPlaceOrAloneAndTheSpecialRowTheWholeLevel) {
    struct Case {
        const char* what;
        int folder;
        const char* mode;
        bool otherTracks;
        int track;  // its "playlistIndex"; 0: the special row
        std::vector<Value> sent;
    };
    const Case cases[] = {
        {"second track, Play", 13, "Play. Mode", true, 2,
         {words({"playlistcontrol", "cmd:load", "folder_id:13", "play_index:1"})}},
        {"first track, Play", 13, "Play. Mode", true, 1,
         {words({"playlistcontrol", "cmd:load", "folder_id:13", "play_index:0"})}},
        {"fifth track beside subfolders, Play", 12, "Play. Mode", true, 5,
         {words({"playlistcontrol", "cmd:load", "folder_id:12", "play_index:4"})}},
        {"fifth track, Play on a player that plays one track", 12, "Play. Mode", false, 5,
         {words({"playlistcontrol", "cmd:load", "track_id:3"})}},
        {"Play next", 13, "Play next. Mode", true, 3, {words({"playlistcontrol", "cmd:insert", "track_id:6"})}},
        {"special row, Play: shuffled from the drawn track", 13, "Play. Mode", true, 0,
         {words({"playlist", "shuffle", 1}), words({"playlistcontrol", "cmd:load", "folder_id:13", "play_index:1"})}},
        {"special row, Play on a player that plays one track: the whole level", 12, "Play. Mode", false, 0,
         {words({"playlistcontrol", "cmd:load", "folder_id:12"})}},
        {"special row, Add to End", 13, "Add to End. Mode", true, 0,
         {words({"playlistcontrol", "cmd:add", "folder_id:13"})}},
    };
    putTracksBesideSubfolders();
    // 7 % 3 tracks: the second.
    BVMusicFolder::setShuffleStartPicker([] { return 7L; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = folder(c.folder);
        ASSERT_TRUE(runUntil([&] { return screen->offsetItem(); }));
        chooseMode(*screen, c.mode);
        HVPlayer::currentPlayer()->setShuffle(0);
        HVPlayer::currentPlayer()->setPlayothertracks(c.otherTracks);
        IndexPath path = pathOfTrack(*screen, c.track);
        if (c.track == 5) {
            ASSERT_NE(screen->list()->rowForIndexPath(path, true), 4) << "the row is not the place";
        }
        EXPECT_EQ(tapRow(*screen, path), c.sent);
    }
}

// The top level has no criterion: its own tracks, by id, play or are added
// as the whole level, and never a shuffle alone.
TEST_F(BVMusicFolderTest, TheTopLevelPlaysItsOwnTracksByIdAndNeverAShuffleAlone) {
    struct Case {
        const char* what;
        const char* version;
        const char* mode;
        bool otherTracks;
        int track;  // its "playlistIndex"; 0: the special row
        std::vector<Value> sent;
    };
    const Case cases[] = {
        {"special row, Play", "7.9.1", "Play. Mode", true, 0,
         {words({"playlist", "shuffle", 1}), words({"playlistcontrol", "cmd:load", "track_id:4,5", "play_index:1"})}},
        {"second track, Play", "7.9.1", "Play. Mode", true, 2,
         {words({"playlistcontrol", "cmd:load", "track_id:4,5", "play_index:1"})}},
        {"special row, Play on a player that plays one track", "7.9.1", "Play. Mode", false, 0,
         {words({"playlistcontrol", "cmd:load", "track_id:4,5"})}},
        {"special row, Add to End", "7.9.1", "Add to End. Mode", true, 0,
         {words({"playlistcontrol", "cmd:add", "track_id:4,5"})}},
        {"special row, Play on a server that cannot play from a track", "7.5", "Play. Mode", true, 0,
         {words({"playlist", "shuffle", 1}), words({"playlist", "clear"}),
          words({"playlistcontrol", "cmd:add", "track_id:4,5"}), words({"playlist", "index", 0})}},
    };
    fake.library().changeContent([](FakeLibraryContent& content) {
        std::erase_if(content.folders, [](const FakeFolderItem& entry) { return entry.parentId == 0; });
        for (FakeFolderItem& entry : content.folders)
            if (entry.id == 4 || entry.id == 5) entry.parentId = 0;
    });
    BVMusicFolder::setShuffleStartPicker([] { return 7L; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setServerVersion(c.version);
        auto screen = topLevel();
        ASSERT_TRUE(runUntil([&] { return screen->offsetItem(); }));
        chooseMode(*screen, c.mode);
        HVPlayer::currentPlayer()->setShuffle(0);
        HVPlayer::currentPlayer()->setPlayothertracks(c.otherTracks);
        EXPECT_EQ(tapRow(*screen, pathOfTrack(*screen, c.track)), c.sent);
    }
}

// The special row and its mode segments, 45 points each, come with playable
// tracks, beside subfolders only on a server that plays from a track.
TEST_F(BVMusicFolderTest, TheSpecialRowAndItsModesFollowTheTracksTheSubfoldersAndTheServer) {
    struct Case {
        const char* what;
        int folder;
        const char* version;
        bool partyMode;
        bool specialRow;
        int segments;
        double rowHeight;
    };
    const Case cases[] = {
        {"subfolders only", 11, "7.9.1", false, false, 0, 44},
        {"tracks only", 13, "7.9.1", false, true, 3, 66},
        {"tracks only, party mode", 13, "7.9.1", true, true, 2, 66},
        {"subfolders and tracks", 12, "7.9.1", false, true, 3, 66},
        {"subfolders and tracks on a server before 7.6", 12, "7.5", false, false, 0, 66},
    };
    putTracksBesideSubfolders();
    AppState::add(Value(1), Value("inhibitPushout"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setServerVersion(c.version);
        AppState::add(Value(c.partyMode ? 1 : 0), Value("partyModeEnabled"));
        auto screen = folder(c.folder);
        EXPECT_EQ(screen->offsetItem(), c.specialRow);
        EXPECT_EQ(screen->tableView().rowHeight(), c.rowHeight);
        NPUISegmentedControl* modes = screen->playModeButton();
        ASSERT_TRUE(modes);
        EXPECT_EQ(modes->numberOfSegments(), c.segments);
        EXPECT_EQ(modes->frame().size.width, c.segments * BVMusicFolder::kSegmentWidth);
        if (c.specialRow) {
            EXPECT_EQ(screen->heightForRowAtIndexPath(screen->tableView(), {0, 0}), 44);
        }
    }
    // The mode last chosen holds on the next level, its segments arriving with its rows.
    AppState::add(Value(0), Value("partyModeEnabled"));
    chooseMode(*folder(13), "Play next. Mode");
    EXPECT_EQ(folder(13)->playMode(), Value("insert"));

    // Without the special row a track opens its information menu.
    auto screen = folder(12);
    ASSERT_FALSE(screen->offsetItem());
    EXPECT_TRUE(tapRow(*screen, pathOfTrack(*screen, 1)).empty());
    EXPECT_TRUE(popoverScreen(*screen));
}

// Rows are 44 high until a track arrives, here on the second page.
TEST_F(BVMusicFolderTest, RowsGrowFrom44To66WhenATrackArrives) {
    fake.library().changeContent([](FakeLibraryContent& content) {
        for (int n = 0; n < 100; ++n) {
            char name[8];
            snprintf(name, sizeof name, "A%03d", n);
            content.folders.push_back({1000 + n, 12, name, "folder", ""});
        }
        for (FakeFolderItem& entry : content.folders)
            if (entry.id == 4) entry = {4, 12, "Zz.flac", "track", entry.url};
    });
    auto screen = std::make_shared<BVMusicFolder>("Level", item({{"folder_id", 12}}), BVMusicFolder::kFileNameSort);
    showInTab(screen);
    ASSERT_TRUE(loadUntil([&] { return screen->count() == 100 && !screen->list()->isSorting(); }));
    RunLoop::main().drain();
    EXPECT_EQ(screen->tableView().rowHeight(), 44);
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->tableView().rowHeight(), 66);
    EXPECT_TRUE(screen->offsetItem());
    EXPECT_EQ(screen->heightForRowAtIndexPath(screen->tableView(), {0, 0}), 44);
}

// The special row is 44 high among rows of 66: its text is centred in its own row.
TEST_F(BVMusicFolderTest, ThePlayAllTextIsCentredInItsOwnRow) {
    auto screen = folder(13);
    ASSERT_TRUE(screen->offsetItem());
    ASSERT_EQ(screen->tableView().rowHeight(), 66);
    window->layoutIfNeeded();
    TableViewCell* cell = screen->tableView().cellForRowAtIndexPath({0, 0});
    auto* label = cell ? dynamic_cast<Label*>(cell->viewWithTag(BVBase::kLabelTag)) : nullptr;
    ASSERT_TRUE(label);
    double rowHeight = screen->tableView().rectForRowAtIndexPath({0, 0}).height();
    EXPECT_EQ(rowHeight, 44);
    EXPECT_DOUBLE_EQ(label->frame().midY(), (rowHeight - 1) / 2);
}

// The name shrinks to 15 points past a fourteenth of the table's width in
// characters, whatever their script: a name's bytes are no measure of it.
TEST_F(BVMusicFolderTest, ANamesFontFollowsItsLengthInCharacters) {
    struct Case {
        std::string name;
        double pointSize;
    };
    const Case cases[] = {{repeated("a", 40), 19}, {repeated("\u0416", 40), 19}, {repeated("\u697d", 40), 19},
                          {repeated("b", 60), 15}, {repeated("\u0417", 60), 15}};
    fake.library().changeContent([&](FakeLibraryContent& content) {
        std::erase_if(content.folders, [](const FakeFolderItem& entry) { return entry.parentId == 12; });
        int id = 2000;
        for (const Case& c : cases) content.folders.push_back({id++, 12, c.name, "folder", ""});
    });
    auto screen = folder(12);
    window->layoutIfNeeded();
    // Room for 40 characters but not 60 (nor for 40 two-byte ones).
    ASSERT_GT(screen->tableView().bounds().width() / 14, 40);
    ASSERT_LT(screen->tableView().bounds().width() / 14, 60);
    std::map<std::string, double> shown;
    for (TableViewCell* cell : screen->tableView().visibleCells())
        if (auto* label = dynamic_cast<Label*>(cell->viewWithTag(BVBase::kLabelTag)))
            shown[label->text()] = label->font()->pointSize();
    for (const Case& c : cases) EXPECT_EQ(shown[c.name], c.pointSize) << c.name;
}

// A level of one subfolder opens it (unless pushout is inhibited); a level
// of one track stays.
TEST_F(BVMusicFolderTest, ALevelOfOneSubfolderOpensItButOneOfOneTrackStays) {
    fake.library().changeContent(
        [](FakeLibraryContent& content) { std::erase_if(content.folders, [](const FakeFolderItem& e) { return e.id == 8; }); });
    auto single = folder(11);
    EXPECT_TRUE(runUntil([&] { return column().topViewController() != single.get(); }));
    auto* opened = dynamic_cast<BVMusicFolder*>(column().topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title(), "Colours of Noise");
    EXPECT_EQ(opened->criterion(), item({{"folder_id", 15}}));

    auto oneTrack = folder(14);
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(column().topViewController(), oneTrack.get());

    AppState::add(Value(1), Value("inhibitPushout"));
    auto kept = folder(11);
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(column().topViewController(), kept.get());
}

// A track row shows the placeholder until its album is known, then its
// album's cover when that arrives.
TEST_F(BVMusicFolderTest, TrackRowsShowTheirAlbumsCoverOnceItArrives) {
    fake.library().changeContent([](FakeLibraryContent& content) { content.addCovers(); });
    // The album list tells where each album's cover is.
    HVAlbums::albumsMaster();
    ASSERT_TRUE(loadUntil([] {
        HVBaseList* master = HVAlbums::masterList();
        return master && master->state() == HVBaseList::StateComplete && !master->isSorting();
    }));
    auto screen = folder(13);
    auto artworkAt = [&](int row) -> std::shared_ptr<const Image> {
        window->layoutIfNeeded();
        TableViewCell* cell = screen->tableView().cellForRowAtIndexPath({1, row});
        auto* view = cell ? dynamic_cast<ImageView*>(cell->viewWithTag(BVMusicFolder::kArtworkTag)) : nullptr;
        return view && view->image() ? view->image()->image() : nullptr;
    };
    auto covered = [&] {
        for (int row = 0; row < 3; ++row)
            if (!artworkAt(row) || artworkAt(row) == HVAlbums::coverImage()) return false;
        return true;
    };
    // The covers come over HTTP as they are asked for.
    ASSERT_TRUE(runUntil(covered));
    EXPECT_EQ(HVAlbums::getAlbum4Track(Value(5)), Value("2"));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(artworkAt(row), HVAlbums::getArtworkWithID(Value("2"))) << row;
}

// Up to 50 rows a level's title heads its first section, the top level's
// stands in the bar; past 50 a level by file name has letter headers and
// its title in the bar.
TEST_F(BVMusicFolderTest, AShortLevelIsHeadedByItsTitleALongOneByLetters) {
    auto headers = [](BVMusicFolder& screen) {
        std::vector<std::string> shown;
        TableView& table = screen.tableView();
        for (int section = 0; section < screen.numberOfSectionsInTableView(table); ++section)
            if (std::string title = screen.titleForHeaderInSection(table, section); !title.empty()) shown.push_back(title);
        return shown;
    };
    auto shortLevel = folder(13);
    EXPECT_EQ(headers(*shortLevel), std::vector<std::string>{"Level"});
    EXPECT_EQ(shortLevel->navigationItem().title(), "");
    AppState::add(Value(1), Value("inhibitPushout"));
    auto top = topLevel();
    EXPECT_EQ(top->navigationItem().title(), "Music Folder");

    fake.library().changeContent([](FakeLibraryContent& content) {
        for (int n = 0; n < 60; ++n)
            content.folders.push_back({1000 + n, 12, std::string(1, n < 30 ? 'A' : 'B') + std::to_string(n), "folder", ""});
    });
    auto longLevel = folder(12);
    EXPECT_EQ(headers(*longLevel), (std::vector<std::string>{"A", "B", "S"}));
    EXPECT_EQ(longLevel->navigationItem().title(), "Level");
}

// Rows a server should not send: another "type", no "id", no dictionary at
// all. Each shows its name, if any, and a tap neither plays nor opens anything.
TEST_F(BVMusicFolderTest, RowsOfAnotherTypeOrWithoutAnIdOpenAndPlayNothing) {
    Value rows = words({item({{"id", 50}, {"filename", "Odd"}, {"type", "unknown"}}),
                        item({{"filename", "Folder without id"}, {"type", "folder"}}),
                        item({{"filename", "Track without id"}, {"type", "track"}}), Value("not a row")});
    fake.scriptCommand({"musicfolder"}, item({{"count", 4}, {"folder_loop", rows}}));
    auto screen = folder(12);
    int section = screen->numberOfSectionsInTableView(screen->tableView()) - 1;
    ASSERT_EQ(screen->numberOfRowsInSection(screen->tableView(), section), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(tapRow(*screen, {section, row}).empty()) << row;
        runUntil([] { return false; }, 0.5);
        EXPECT_EQ(column().topViewController(), screen.get()) << row;
    }
}

// A track's information menu opens once, in one popover: it appears once.
TEST_F(BVMusicFolderTest, ATracksInformationMenuOpensOnceInOnePopover) {
    struct CountingMenu : ViewController {
        int appearances = 0;
        void viewWillAppear(bool animated) override {
            ++appearances;
            ViewController::viewWillAppear(animated);
        }
    };
    // The information menu made as a screen that counts its appearances.
    struct CountingScreens : MenuContextScreens {
        std::shared_ptr<CountingMenu> made;
        std::shared_ptr<ViewController> initWithTitleAndCommand(const Value&, const Value&, const Value&,
                                                                const Value&) override {
            made = std::make_shared<CountingMenu>();
            return made;
        }
    } screens;
    Registration counting = ContextMenuScreens::install(&screens);
    auto screen = folder(13);
    screen->contextMenu(pathOfTrack(*screen, 1));
    ASSERT_TRUE(screens.made);
    EXPECT_EQ(screens.made->appearances, 1);
    EXPECT_EQ(popoverScreen(*screen), screens.made.get());
}

// A cell that showed a row not yet loaded (its name cut at the tail) cuts
// the next row's name in the middle again.
TEST_F(BVMusicFolderTest, AReusedCellCutsNamesInTheMiddleAfterAMissingRow) {
    auto screen = folder(13);
    int section = screen->numberOfSectionsInTableView(screen->tableView()) - 1;
    std::shared_ptr<TableViewCell> cell = screen->tableviewCellWithReuseIdentifier(screen->cellIdentifier());
    auto* name = dynamic_cast<Label*>(cell->viewWithTag(BVBase::kLabelTag));
    ASSERT_TRUE(name);
    struct Case {
        const char* what;
        IndexPath path;
        LineBreakMode cut;
    };
    const Case cases[] = {{"a missing row", IndexPath{section, 1000}, LineBreakMode::TailTruncation},
                          {"a track", IndexPath{section, 0}, LineBreakMode::MiddleTruncation},
                          {"a missing row again", IndexPath{section, 1000}, LineBreakMode::TailTruncation},
                          {"another track", IndexPath{section, 1}, LineBreakMode::MiddleTruncation}};
    for (const Case& c : cases) {
        screen->configureCell(*cell, c.path);
        EXPECT_EQ(name->lineBreakMode(), c.cut) << c.what;
    }
}

}  // namespace
}  // namespace hv
