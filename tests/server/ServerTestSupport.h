#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppDelegate.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/URLConnection.h"
#include "tests/support/EmptyUserDefaults.h"
#include "tests/support/Patience.h"

namespace hv {

// A fresh run for every test: a manual clock, no servers, players or
// groups, no stored state of an earlier test, nothing left on the main run
// loop.
class ServerTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        AppDelegate::resetClassStateForTesting();
    }
    // The program keeps its servers for good, so its players never outlive
    // the server they point at; a test's servers go with its case, so its
    // players go first. The loop's last turn may still register players
    // from the status replies of a server the fixture holds: they go after.
    void TearDown() override {
        forgetPlayers();
        HVServer::resetClassStateForTesting();
        HVJSONRPCRequest::collect_garbage();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        forgetPlayers();
        Clock::install(nullptr);
        // The user defaults outlive the case in its process: what it stored
        // (a server's configuration, a setting, a current player) goes, as in
        // a first start. Emptied at the end, not the start: derived fixtures
        // store their settings before this SetUp runs.
        emptyUserDefaults();
    }
    static void forgetPlayers() {
        HVSyncedPlaylist::resetClassStateForTesting();
        HVPlayer::resetClassStateForTesting();
    }
    // Advances the clock by steps and turns the main loop, so timers fire
    // in order and sockets keep working. A stream's probe, which the clock
    // sets off once the stream has been quiet, is answered before the clock
    // moves on, as in real time however busy the machine: the clock moved on
    // first would find the live stream dead and reopen it, and what the
    // test waits for next might never come.
    void advance(TimeInterval seconds, TimeInterval step = 0.5) {
        for (TimeInterval passed = 0; passed < seconds - 1e-9; passed += step) {
            clock->advance(std::min(step, seconds - passed));
            RunLoop::main().drain();
            awaitProbeAnswers();
        }
    }
    // advance(), but after each step the client's HTTP exchanges (but the
    // `held` ones the server keeps unanswered) end, and the answers of the
    // streams' probes arrive, before the clock moves on, as they would in
    // real time: what the client asks while time passes (a quiet stream's
    // probe) is answered within its time, however busy the machine.
    bool advanceAnswered(TimeInterval seconds, TimeInterval step = 0.5, size_t held = 0) {
        for (TimeInterval passed = 0; passed < seconds; passed += step) {
            clock->advance(std::min(step, seconds - passed));
            if (!runUntil([&] {
                    RunLoop::main().drain();
                    return URLConnection::unfinishedOnCurrentThread() <= held && !awaitingProbeAnswer();
                }))
                return false;
        }
        return true;
    }
    // Whether the probe of a subscribed stream awaits its answer. A stream
    // whose connection has gone awaits nothing: it waits to reconnect.
    bool awaitingProbeAnswer() const {
        if (probeLeftUnanswered_) return false;
        for (const auto& server : HVServer::allServers()) {
            HVNotificationStream* stream = server->notificationStream();
            if (stream && stream->isSubscribed() && stream->isAwaitingProbeAnswer()) return true;
        }
        return false;
    }
    // Waits for the answers of the probes out. One that never comes fails
    // the test, once: a test of a server that leaves its probe unanswered
    // moves the clock itself (clock->advance).
    void awaitProbeAnswers() {
        if (!awaitingProbeAnswer() || runUntil([&] { return !awaitingProbeAnswer(); })) return;
        ADD_FAILURE() << "a stream's probe had no answer within " << kPatience << " s";
        probeLeftUnanswered_ = true;
    }
    bool runUntil(const std::function<bool()>& condition, TimeInterval realTimeout = kPatience) {
        return RunLoop::main().runUntil(condition, realTimeout);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

private:
    bool probeLeftUnanswered_ = false;
};

}  // namespace hv
