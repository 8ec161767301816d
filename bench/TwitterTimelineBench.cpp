// The Twitter timeline page in a navigation controller on a window, its
// manager logged in to the fake Twitter service on loopback: a page of 25
// tweets from the request to the frame that shows its rows, and 1,000
// tweets scrolled end to end once every author's picture is cached. Each
// frame's work (the touch, layout and drawing) is timed; the slowest frame
// is what a person would notice.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/TimelineViewController.h"
#include "Classes/links/LinkDataTwitter.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "bench/FrameQuantile.h"
#include "tests/Twitter/LoggedInTwitter.h"

namespace hv {
namespace {

constexpr int kAuthors = 50;

// The page on a window over the logged-in fake service holding `tweets`
// statuses by 50 authors, on the driven clock.
class TimelineWorld {
public:
    explicit TimelineWorld(int tweets) {
        Clock::install(clock_);
        ready_ = twitter_.start();
        for (int n = 0; n < tweets; ++n) {
            FakeTweet tweet;
            tweet.text = "Listening to track " + std::to_string(n) + " of the evening's long list, and liking it";
            tweet.authorName = "Listener " + std::to_string(n % kAuthors);
            tweet.screenName = "listener" + std::to_string(n % kAuthors);
            twitter_.service.addStatus(tweet);
        }
        window_->makeKeyAndVisible();
        navigation_->view().setFrame(window_->bounds());
        navigation_->viewWillAppear(false);
        window_->addSubview(navigation_->viewPointer());
        navigation_->viewDidAppear(false);
        ready_ = ready_ && rowsCome(25);
    }
    ~TimelineWorld() {
        navigation_.reset();
        timeline_.reset();
        twitter_.stop();
        LoggedInTwitter::settle();
        window_.reset();
        RunLoop::main().drain();
        Clock::install(nullptr);
    }
    bool ready() const { return ready_; }

    // Turns the loop and draws frames until the page holds that many rows
    // and shows them; false when they did not come.
    bool rowsCome(size_t rows) {
        for (int frame = 0; frame < 100000; ++frame) {
            if (RunLoop::main().runUntil([&] { return timeline_->items().size() >= rows; }, 0.001)) break;
            clock_->advance(Window::kFrameInterval);
            window_->display();
        }
        window_->display();
        return timeline_->items().size() >= rows && !table().indexPathsForVisibleRows().empty();
    }
    // Every page up to the one holding the row asked of the service.
    bool loadRows(size_t rows) {
        while (timeline_->items().size() < rows) {
            size_t had = timeline_->items().size();
            timeline_->refresh(true);
            if (!rowsCome(had + 1)) return false;
        }
        return true;
    }
    template <class Touch>
    double frame(Touch touch) {
        clock_->advance(Window::kFrameInterval);
        auto start = std::chrono::steady_clock::now();
        touch();
        window_->display();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    Window& window() { return *window_; }
    TimelineViewController& timeline() { return *timeline_; }
    BVTableView& table() { return timeline_->tableView(); }
    ManualClock& clock() { return *clock_; }

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    LoggedInTwitter twitter_;
    bool ready_ = false;
    std::shared_ptr<Window> window_ = std::make_shared<Window>();
    std::shared_ptr<TimelineViewController> timeline_ = TimelineViewController::initWithRootTitle("Twitter", Value());
    std::shared_ptr<NavigationController> navigation_ = std::make_shared<NavigationController>(timeline_);
};

// Wall time from asking for page 1 (a pull down) to the first frame that
// shows its 25 rows: the signed request and its reply on loopback, the
// statuses read into records, the rows laid out and drawn, the pictures
// from the cache.
void BM_TimelinePageToDrawnRows(benchmark::State& state) {
    TimelineWorld world(25);
    if (!world.ready()) return state.SkipWithError("the timeline did not load");
    LoggedInTwitter::settle();
    for (auto _ : state) {
        std::shared_ptr<LinkDataTwitter> shown = world.timeline().items().front();
        auto start = std::chrono::steady_clock::now();
        world.timeline().refresh(false);
        for (int turn = 0; turn < 100000; ++turn)
            if (RunLoop::main().runUntil([&] { return world.timeline().items().front() != shown; }, 0.001)) break;
        world.window().display();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_TimelinePageToDrawnRows)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// 1,000 tweets (40 pages) with every author's picture cached, scrolled end
// to end by drags of a finger, 40 points a frame.
void BM_TimelineScrolledWithCachedPictures(benchmark::State& state) {
    TimelineWorld world(1000);
    if (!world.ready() || !world.loadRows(1000)) return state.SkipWithError("the tweets did not load");
    world.clock().advance(2);
    world.table().setContentOffset({0, 0});
    world.window().display();
    // One pass to fetch every author's picture.
    double end = world.table().contentSize().height - world.table().bounds().height();
    for (double y = 0; y < end; y += 400) {
        world.table().setContentOffset({0, y});
        world.window().display();
        LoggedInTwitter::settle();
    }
    constexpr double kStep = 40, kStroke = 600;
    std::vector<double> frames;
    for (auto _ : state) {
        world.table().setContentOffset({0, 0});
        for (int id = 1; world.table().contentOffset().y < end; ++id) {
            Point at{500, 700};
            world.window().touchDown(id, at);
            for (double moved = 0; moved < kStroke; moved += kStep) {
                at.y -= kStep;
                frames.push_back(world.frame([&] { world.window().touchMove(id, at); }));
            }
            world.clock().advance(0.2);
            world.window().touchUp(id, at);
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["median_frame_ms"] = frameQuantileMs(frames, 0.5);
    state.counters["p99_frame_ms"] = frameQuantileMs(frames, 0.99);
    state.counters["slowest_frame_ms"] = frameQuantileMs(frames, 1.0);
}
BENCHMARK(BM_TimelineScrolledWithCachedPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
