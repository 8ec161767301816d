// The local search's screen in its tab on a window: a reply holding 50
// matches of each kind (artists, albums, genres, tracks) arrives, and the
// frame that shows them is drawn. The reply's handling, the table's reload
// and the drawing make one frame's work; the slowest is what a person
// would notice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Classes/browse/BVSearchPad.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVSearch.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/UI/TableView.h"
#include "bench/LibraryWorld.h"
#include "bench/TabbedWindow.h"

namespace hv {
namespace {

constexpr int kMatches = 50;

// A reply of the search shape: "<category>s_loop" rows of each kind.
Value searchReplyOf50(int round) {
    Value reply = Value::dictionary({{"count", 4 * kMatches}});
    Value artists = Value::array(), albums = Value::array(), genres = Value::array(), tracks = Value::array();
    for (int i = 1; i <= kMatches; ++i) {
        std::string n = std::to_string(round) + "." + std::to_string(i);
        artists.addObject(Value::dictionary({{"contributor", "Artist " + n}, {"contributor_id", i}}));
        albums.addObject(Value::dictionary({{"album", "Album " + n}, {"album_id", i}}));
        genres.addObject(Value::dictionary({{"genre", "Genre " + n}, {"genre_id", i}}));
        tracks.addObject(Value::dictionary({{"track", "Track " + n}, {"track_id", i}}));
    }
    reply.setObject(artists, "contributors_loop");
    reply.setObject(albums, "albums_loop");
    reply.setObject(genres, "genres_loop");
    reply.setObject(tracks, "tracks_loop");
    return reply;
}

// The search's list given a reply as it arrives from the wire, and the
// frame drawn: seconds.
double replyToDrawnFrame(LibraryWorld& world, TabbedWindow& shown, BVSearchPad& screen, int round) {
    Value reply = searchReplyOf50(round);
    HVSearch& search = *screen.search();
    search.startLoading("Match " + std::to_string(round), false);
    search.cancelLoading();
    world.clock().advance(Window::kFrameInterval);
    auto start = std::chrono::steady_clock::now();
    search.popList(reply);
    shown.window().display();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SearchReplyToDrawnFrame(benchmark::State& state) {
    LibraryWorld world(600);
    if (!world.ready()) return state.SkipWithError("the fake music server did not start");
    TabbedWindow shown;
    auto screen = std::make_shared<BVSearchPad>("", Value());
    shown.show(screen);
    // The covers' album master is there, as after the first search.
    if (!world.loadAlbums()) return state.SkipWithError("the albums did not load");
    // The run's first results also load the fonts, the headers' and the
    // placeholder cover's images: told apart from the replies after it.
    state.counters["first_results_frame_ms"] = replyToDrawnFrame(world, shown, *screen, 0) * 1000;

    double slowest = 0, total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        double seconds = replyToDrawnFrame(world, shown, *screen, int(frames) + 1);
        slowest = std::max(slowest, seconds);
        total += seconds;
        ++frames;
        if (screen->tableView().numberOfRowsInSection(3) != kMatches + 1)
            return state.SkipWithError("the matches did not show");
    }
    state.counters["mean_frame_ms"] = frames ? total / double(frames) * 1000 : 0;
    state.counters["slowest_frame_ms"] = slowest * 1000;
    HVAlbums::releaseMaster();
}
BENCHMARK(BM_SearchReplyToDrawnFrame)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
