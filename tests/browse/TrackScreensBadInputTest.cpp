#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Label.h"
#include "TrackScreenTestSupport.h"

namespace hv {
namespace {

// Track lists fed what a server should not send: rows without an id, a
// title or a numeric duration, rows that are no dictionaries, an album
// without a name, failed loads. Each shows what it can, sends nothing for a
// row it cannot name, and never crashes.
class TrackScreensBadInputTest : public TrackScreensTest {
protected:
    void serveTitles(const Value& rows) {
        fake.scriptCommand({"titles"}, item({{"count", int(rows.count())}, {"titles_loop", rows}}));
    }
    static std::string text(TableViewCell* cell, int tag) {
        Label* shown = cell ? label(*cell, tag) : nullptr;
        return shown ? shown->text() : "<none>";
    }
};

TEST_F(TrackScreensBadInputTest, RowsWithoutIdTitleOrNumericDurationShowWhatTheyHaveAndOnlyNamedOnesPlay) {
    Value rows = Value::array({item({{"title", "No Id"}, {"album_id", "2"}, {"duration", 10}}),
                               item({{"id", 21}, {"album_id", "2"}, {"duration", "long"}}),
                               item({{"id", 22}, {"title", 7}, {"album_id", "2"}}),
                               Value("not a row")});
    serveTitles(rows);
    auto screen = shown<BVTracksPad>("Sine Studies", sineStudies(), BVTracks::kAlbumSort);
    ASSERT_EQ(screen->numberOfRowsInSection(screen->tableView(), 0), 4);
    struct Shown {
        int row;
        const char* title;
        const char* duration;
    };
    for (const Shown& expected : {Shown{0, "No Id", "0:10"}, Shown{1, "", ""}, Shown{2, "", ""}}) {
        TableViewCell* cell = screen->tableView().cellForRowAtIndexPath({0, expected.row});
        EXPECT_EQ(text(cell, BVTracks::kTitleTag), expected.title) << expected.row;
        EXPECT_EQ(text(cell, BVTracks::kDurationTag), expected.duration) << expected.row;
    }
    chooseMode(*screen, "Play next. Mode");
    EXPECT_TRUE(tap(*screen, {0, 0}).empty()) << "a row without an id names no track";
    EXPECT_TRUE(tap(*screen, {0, 3}).empty()) << "a row that is no dictionary";
    std::vector<Value> sent = tap(*screen, {0, 1});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], words({"playlistcontrol", "cmd:insert", "track_id:21"}));
}

// A section whose album has no name has no header in either table; the
// named album beside it keeps its own.
TEST_F(TrackScreensBadInputTest, AnAlbumWithoutANameHasNoHeaderInEitherTable) {
    Value rows = Value::array(
        {item({{"id", 31}, {"title", "Nameless"}, {"album_id", "40"}, {"duration", 5}}),
         item({{"id", 4}, {"title", "Study in A"}, {"album", "Sine Studies"},
                {"album_id", "2"}, {"duration", 15}})});
    serveTitles(rows);
    auto screen = shown<BVTracksPad>("Peer Tone Ensemble", item({{"artist_id", 4}}), BVTracks::kGroupedByAlbumSort);
    ASSERT_EQ(screen->numberOfSectionsInTableView(screen->tableView()), 2);
    int headed = 0;
    for (int section = 0; section < 2; ++section) {
        bool named = screen->tableView().headerViewForSection(section) != nullptr;
        EXPECT_EQ(screen->coverView()->headerViewForSection(section) != nullptr, named) << section;
        EXPECT_EQ(screen->heightForHeaderInSection(screen->tableView(), section) > 0, named) << section;
        headed += named;
    }
    EXPECT_EQ(headed, 1);
}

// An empty saved playlist: the special row has nothing to play and no row sends anything.
TEST_F(TrackScreensBadInputTest, AnEmptyPlaylistShowsNothingToPlay) {
    fake.scriptCommand({"playlists", "tracks"}, item({{"count", 0}, {"playlisttracks_loop", Value::array()}}));
    auto screen = shown<BVPlaylistsTracks>("Empty", evening(), BVTracks::kServerOrderSort);
    int last = screen->numberOfSectionsInTableView(screen->tableView()) - 1;
    for (int row = 0; row < screen->numberOfRowsInSection(screen->tableView(), last); ++row)
        EXPECT_TRUE(tap(*screen, {last, row}).empty()) << row;
}

// A load the server refuses shows the error banner inside the screen, once.
TEST_F(TrackScreensBadInputTest, AFailedLoadShowsTheBanner) {
    fake.scriptCommand({"titles"}, [](const FakeCommand&) { return FakeReply::notDispatchable(); });
    auto screen = std::make_shared<BVTracksPad>("Sine Studies", sineStudies(), BVTracks::kAlbumSort);
    showInTab(screen);
    ASSERT_TRUE(hv::loadUntil(fake, *server, *clock, [&] { return screen->view().viewWithTag(-4709) != nullptr; }));
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->coverView(), 0), 0);
}

}  // namespace
}  // namespace hv
