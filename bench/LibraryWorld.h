#pragma once

#include <functional>
#include <memory>

#include "Platform/Foundation/Clock.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

class HVBaseList;
class HVServer;

// A current server on the fake music server holding a generated library of
// the given number of albums (an artist for every third), the clock driven
// by the benchmark.
class LibraryWorld {
public:
    explicit LibraryWorld(int albums);
    ~LibraryWorld();
    LibraryWorld(const LibraryWorld&) = delete;
    LibraryWorld& operator=(const LibraryWorld&) = delete;

    bool ready() const { return ready_; }
    FakeMusicServer& fake() { return fake_; }
    ManualClock& clock() { return *clock_; }

    // Loads the list to the end, turning the clock at the pages' pace;
    // false when it does not finish with `rows` rows.
    bool load(HVBaseList& list, int rows);
    // The albums master, loaded whole.
    bool loadAlbums();

    // Turns the clock and the main loop until `heard` reaches `count`: the
    // covers the artwork loaders answer, the ones from the disk a moment
    // of the clock later.
    bool driveCovers(const std::function<size_t()>& heard, size_t count);

    // Drops the albums master and its stored copy and the server's records.
    void forgetAlbums();

private:
    // Until the artwork loader thread has run what was posted to it.
    static void settleLoaderThread();

    int albums_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    FakeMusicServer fake_;
    std::shared_ptr<HVServer> server_;
    bool ready_ = false;
};

}  // namespace hv
