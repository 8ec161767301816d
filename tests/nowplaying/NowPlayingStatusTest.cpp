#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelTestSupport.h"

namespace hv {
namespace {

// The fake server's own player Kitchen playing "Sine Studies", its first
// track carrying the server's custom repeat button: the panel follows it
// through the server's status, as in a run.
class NowPlayingStatusTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (HasFatalFailure()) return;
        FakePlayer kitchen = FakePlayer::kitchen();
        kitchen.playlist = FakePlayer::sampleAlbum();
        kitchen.playlist.replaceObjectAtIndex(
            0, FakePlayer::withButtons(kitchen.playlist.objectAtIndex(0), repeatButtonOfServer(), Value()));
        kitchen.mode = "play";
        fake.playerModel().addPlayer(kitchen);
        ASSERT_TRUE(runUntil([&] { return lTrack->text() == "Study in A"; }));
        current = HVPlayer::currentPlayer();
        ASSERT_TRUE(current);
    }
    static Value repeatButtonOfServer() {
        return Value::dictionary({{"icon", "html/images/btn_thumbs_up.gif"},
                                  {"jiveStyle", "thumbsUp"},
                                  {"tooltip", "Thumbs Up"},
                                  {"command", Value::array({"pandora", "rate", "1"})}});
    }
    HVPlayer* current = nullptr;
};

TEST_F(NowPlayingStatusTest, TheServersStatusReachesThePanel) {
    EXPECT_EQ(playerName->text(), "Kitchen");
    EXPECT_EQ(lNumTracks->text(), "1 of 3");
    EXPECT_EQ(lArtist->text(), "Peer Tone Ensemble");
    EXPECT_EQ(repeatButton->mode().stringValue(), "custom");
    EXPECT_EQ(repeatButton->accessibilityLabel(), "Thumbs Up");
    panel->doRepeat(*repeatButton);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sent(current, "pandora"), std::vector<std::string>{"pandora rate 1"});

    panel->doSkip(*skipNext);
    ASSERT_TRUE(runUntil([&] { return lTrack->text() == "Study in C"; }));
    EXPECT_EQ(lNumTracks->text(), "2 of 3");
    EXPECT_EQ(repeatButton->mode().stringValue(), "none");
    EXPECT_EQ(repeatButton->accessibilityLabel(), "Repeat off");
}

// A server without the track-statistics plugin never answers: the track
// has no rating. With the plugin, the next track's rating arrives.
TEST_F(NowPlayingStatusTest, RatingsOnlyWhereTheServerKeepsThem) {
    ASSERT_TRUE(quiet());
    EXPECT_FALSE(current->useTrackStat());
    fake.playerModel().setTrackStat(true);
    ratingStars->setValue(4);
    panel->starsSelected(*ratingStars);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(sent(current, "trackstat setrating"), std::vector<std::string>{"trackstat setrating 4 4"});
    panel->doSkip(*skipNext);
    ASSERT_TRUE(runUntil([&] { return current->useTrackStat(); }));
    panel->doSkip(*skipPrev);
    ASSERT_TRUE(runUntil([&] { return lTrack->text() == "Study in A" && current->rating() == 4; }));
    EXPECT_EQ(ratingStars->value(), 4);
}

}  // namespace
}  // namespace hv
