// What the server may send the playlist page that a well-formed status never
// holds: the page neither crashes nor keeps a row at another track's place,
// and the next load puts the server's playlist back.

#include "PlaylistTestSupport.h"
#include "Classes/values/NSDictionaryHovra.h"

namespace hv {
namespace {

using PlaylistBadInputTest = PlaylistTest;

Value badPage(const Value& total, const Value& loop) {
    return Value::dictionary(
        {{"playlist_tracks", total}, {"playlist_timestamp", 1}, {"playlist_cur_index", "0"}, {"playlist_loop", loop}});
}

Value titled(const Value& index, const char* title) {
    Value track = Value::dictionary({{"title", title}});
    if (index) track.setObject(index, "playlist index");
    return track;
}

TEST_F(PlaylistBadInputTest, MalformedPagesLeaveNoRowOutOfPlaceAndTheNextLoadRepairs) {
    kitchenPlays(generatedPlaylist(30), 0);
    struct Case {
        const char* what;
        Value page;
    };
    const Case cases[] = {
        {"entries that are no dictionaries", badPage(30, Value::array({1, "two", Value::array(), titled(3, "T3")}))},
        {"entries without an index", badPage(30, Value::array({titled(Value(), "A"), titled(Value(), "B")}))},
        {"indexes as text", badPage(30, Value::array({titled("0", "A"), titled("x", "B"), titled("2", "C")}))},
        {"the count as text", badPage("30", Value::array({titled(0, "A"), titled(1, "B")}))},
        {"the count not a number", badPage("many", Value::array({titled(0, "A")}))},
        {"a loop that is no array", badPage(30, Value::dictionary({{"0", titled(0, "A")}}))},
        {"a page past the total", badPage(30, Value::array({titled(40, "Beyond"), titled(41, "Further")}))},
        {"a negative index", badPage(30, Value::array({titled(-3, "Before")}))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        page->popTracks(test.page);
        EXPECT_LE(page->heldCount(), std::max(page->numTracks(), 0));
        for (int index = 0; index < page->heldCount(); ++index) {
            Value track = page->trackAt(index);
            if (isNumberOrDecimalText(track["playlist index"])) {
                EXPECT_EQ(track["playlist index"].intValue(), index) << index;
            }
        }
        table().reloadData();
        table().layoutIfNeeded();
        if (page->heldCount() > 0) cellAt(page->heldCount() - 1);

        page->checkPlaylistWithTimestamp(page->timestamp() + 1, 30);
        ASSERT_TRUE(loadedAll(30));
        EXPECT_EQ(heldTitles(), serverTitles());
    }
}

// The server's playlist shrinks while the pages come: the load ends with
// what the server holds, without rows past its end, even when the last
// page asked for lies past the new end and comes back empty.
TEST_F(PlaylistBadInputTest, ATotalShrinkingMidLoadEndsWithTheServersTracks) {
    FakePlayer kitchen = FakePlayer::kitchen();
    kitchen.playlist = generatedPlaylist(80);
    fake.playerModel().addPlayer(kitchen);
    // Two pages in, the playlist shrinks to 30 just before the third is answered.
    fake.scriptCommand([](const FakeCommand& command) { return command.startsWith({"status", "50"}); },
                       [this, id = kitchen.id](const FakeCommand& command) {
                           fake.playerModel().changePlayer(id, [](FakePlayer& player) {
                               Value shorter = Value::array();
                               for (int i = 0; i < 30; ++i) shorter.addObject(player.playlist.objectAtIndex(size_t(i)));
                               player.playlist = shorter;
                           });
                           return fake.playerModel().answer(command);
                       });
    ASSERT_TRUE(runUntil([&] { return HVPlayer::findPlayer(kitchen.id) != nullptr; }));
    kitchenPlayer = HVPlayer::findPlayer(kitchen.id);
    HVPlayer::setCurrentPlayer(kitchenPlayer);
    ASSERT_TRUE(loadedAll(30));
    EXPECT_EQ(heldTitles(), serverTitles());
    EXPECT_EQ(table().numberOfSections(), 2);
}

// 10,000 tracks come in 400 pages and lay out in sections of 25 (and the
// empty one after a full last section), indexed.
TEST_F(PlaylistBadInputTest, TenThousandTracksLoadAndLayOut) {
    kitchenPlays(generatedPlaylist(10000), 9999);
    EXPECT_EQ(pagesAsked().size(), 400u);
    EXPECT_EQ(table().numberOfSections(), 401);
    EXPECT_TRUE(table().showsSectionIndex());
    TableViewCell* last = cellAt(9999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->accessibilityLabel().rfind("Now Playing. 10000. Track 10000.", 0), 0u) << last->accessibilityLabel();
}

}  // namespace
}  // namespace hv
