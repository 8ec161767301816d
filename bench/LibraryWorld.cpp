/*
 * Runs a fake music server with generated albums as the current server, under a clock that moves
 * only when told to. Construction stops at the first failure and leaves ready() false, so callers
 * check that before loading. Lists and covers are then driven alike: turn the main loop, advance
 * the clock, and repeat until a condition holds or the turns run out. The real clock comes back
 * last, after the server has stopped.
 */
#include "bench/LibraryWorld.h"

#include <atomic>

#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/DocumentFiles.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/support/FakeLibrary.h"

namespace hv {

LibraryWorld::LibraryWorld(int albums) : albums_(albums) {
    Clock::install(clock_);
    AppDelegate::resetClassStateForTesting();
    if (!fake_.start()) return;
    fake_.library().activate();
    fake_.playerModel().activate();
    fake_.library().makeAlbums(albums);
    server_ = HVServer::initWithURLString(fake_.baseURL());
    if (!server_) return;
    HVServer::setCurrentServer(server_.get());
    ready_ = RunLoop::main().runUntil(
        [&] { return server_->notificationStream()->isSubscribed() && server_->hasSubscription(); }, 5.0);
}

LibraryWorld::~LibraryWorld() {
    HVAlbums::resetClassStateForTesting();
    HVServer::resetClassStateForTesting();
    RunLoop::main().drain();
    RunLoop::main().discardPending();
    fake_.stop();
    Clock::install(nullptr);
}

bool LibraryWorld::load(HVBaseList& list, int rows) {
    auto done = [&] { return list.state() == HVBaseList::StateComplete && !list.isSorting(); };
    // The limit ends a stalled list with false: 10,000 rows allow 40,000 turns, each moving the
    // clock by 0.5.
    for (int step = 0; step < 4 * rows && !done(); ++step) {
        RunLoop::main().runUntil(done, 0.005);
        clock_->advance(0.5);
    }
    return done() && list.count() == rows;
}

bool LibraryWorld::loadAlbums() { return load(*HVAlbums::albumsMaster(), albums_); }

bool LibraryWorld::driveCovers(const std::function<size_t()>& heard, size_t count) {
    for (int round = 0; round < 100000 && heard() < count; ++round) {
        // Taken before the loader settles, so that covers heard meanwhile end the wait below at
        // once.
        size_t before = heard();
        settleLoaderThread();
        clock_->advance(HVBrowseArtworkLoader::kLocalAnswerDelay);
        RunLoop::main().runUntil([&] { return heard() > before; }, 0.5);
    }
    return heard() >= count;
}

void LibraryWorld::forgetAlbums() {
    HVAlbums::resetClassStateForTesting();
    DocumentFiles::remove("HVCacheAlbums");
    RunLoop::main().drain();
    fake_.clearRecords();
}

void LibraryWorld::settleLoaderThread() {
    // Shared with the posted task, which may still write the flag after the wait gave up at 5.0
    // and this call returned.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    HVBrowseArtworkLoader::postToLoaderThread([ran] { *ran = true; });
    RunLoop::main().runUntil([&] { return ran->load(); }, 5.0);
}

}  // namespace hv
