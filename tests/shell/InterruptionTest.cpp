#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/LifeCycleTestSupport.h"

namespace hv {
namespace {

class InterruptionTest : public LifeCycleTest {
protected:
    HVPlayer* kitchen(const std::string& mode) {
        HVPlayer* player = HVPlayer::HVPlayerWithID("aa:00:00:00:00:01", server.get());
        player->setMode(mode);
        HVPlayer::setCurrentPlayer(player);
        return player;
    }
    void interrupt() {
        AudioSession::beginInterruption();
        RunLoop::main().drain();
    }
    void endInterruption(bool resume) {
        AudioSession::endInterruption(resume);
        RunLoop::main().drain();
    }
    using Words = std::vector<std::string>;
};

// Which player a call pauses, and whether its end plays it again: the
// local player while it plays, else the current one with "pauseOnCall";
// only a player that plays, and only with the resume flag.
TEST_F(InterruptionTest, ACallPausesThePlayingPlayerAndItsEndResumesItWhenTold) {
    struct Case {
        const char* what;
        bool localPlays;
        bool pauseOnCall;
        const char* ownMode;
        bool resume;
        Words own;
        Words current;
    };
    const Case cases[] = {
        {"local player, resumed", true, false, "play", true, {"pause 1", "play"}, {}},
        {"local player, not resumed", true, true, "play", false, {"pause 1"}, {}},
        {"local player paused already", true, false, "pause", true, {}, {}},
        {"current player with pauseOnCall", false, true, "play", true, {}, {"pause 1", "play"}},
        {"no player without pauseOnCall", false, false, "play", true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        local.playing = c.localPlays;
        AppState::add(Value::boolean(c.pauseOnCall), "pauseOnCall");
        HVPlayer* own = ownPlayer(c.ownMode);
        HVPlayer* current = kitchen("play");
        sentSinceLastLook(own->playerID());
        interrupt();
        EXPECT_EQ(delegate->interruptedPlayback(), !c.own.empty() || !c.current.empty());
        endInterruption(c.resume);
        EXPECT_FALSE(delegate->interruptedPlayback());
        ASSERT_TRUE(waitUntilQuiet(fake, *server));
        EXPECT_EQ(fake.commandTextsFor(own->playerID()), c.own);
        EXPECT_EQ(fake.commandTextsFor(current->playerID()), c.current);
    }
}

// The local player resumes once it is connected again, tried each second;
// after 10 s resuming is given up.
TEST_F(InterruptionTest, ResumingWaitsForTheLocalPlayerAndGivesUpAfterTenSeconds) {
    local.playing = true;
    HVPlayer* own = ownPlayer("play");
    for (bool backInTime : {true, false}) {
        SCOPED_TRACE(backInTime ? "back in time" : "too late");
        sentSinceLastLook(own->playerID());
        interrupt();
        local.isConnected = false;
        endInterruption(true);
        advance(backInTime ? 9 : 11, 1);
        EXPECT_EQ(sentSinceLastLook(own->playerID()), Words{"pause 1"});
        local.isConnected = true;
        advance(2, 1);
        EXPECT_EQ(sentSinceLastLook(own->playerID()), backInTime ? Words{"play"} : Words{});
    }
}

// A player gone before the call ends is not resumed, and the end clears
// the flag either way; one going while resuming is tried for no more.
TEST_F(InterruptionTest, APlayerGoneIsNotResumedAndTheFlagIsCleared) {
    local.playing = true;
    HVPlayer* own = ownPlayer("play");
    std::string id = own->playerID();
    interrupt();
    own->removeFromPlayers();
    delegate->endInterruption();
    EXPECT_FALSE(delegate->interruptedPlayback());

    own = ownPlayer("play");
    interrupt();
    local.isConnected = false;
    endInterruption(true);
    own->removeFromPlayers();
    advance(3, 1);
    ownPlayer("play");
    local.isConnected = true;
    advance(12, 1);
    Words sent = sentSinceLastLook(id);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "pause 1"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "play"), 0);
}

}  // namespace
}  // namespace hv
