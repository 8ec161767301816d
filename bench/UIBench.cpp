// Rendering a full screen of 300 views (labels, images, gradient buttons)
// into the window's backing store, repainting after one label changed, a
// frame of scrolling a list of 100 or 10,000 label rows (each at the
// window's pixel scale in percent: 100, a desktop's 2, and 1.5 and 0.9375
// of a window fitted to another size), and a table view
// of 10,000 rows: scrolled end to end by drags and by index jumps, a frame
// of scrolling it (also at those scales), and a reload with rows of their
// own heights.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/views/GradientButton.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"

namespace hv {
namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;

// A 75 x 75 cover of coloured stripes.
std::shared_ptr<DrawableImage> cover() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 75; ++y) {
        for (int x = 0; x < 75; ++x) rgba.insert(rgba.end(), {uint8_t(x * 3), uint8_t(y * 3), uint8_t(128), 255});
    }
    return std::make_shared<DrawableImage>(std::make_shared<Image>(75, 75, std::move(rgba)));
}

// A 1024 x 768 window: a grid of 300 cells, in turn a label, a cover and a
// gradient button.
struct Screenful {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Label> firstLabel;

    explicit Screenful(double pixelScale) {
        window->setPixelScale(pixelScale);
        window->setBackgroundColor(Color::rgb(0.95, 0.96, 0.98));
        auto image = cover();
        double width = 1024.0 / kColumns, height = 768.0 / kRows;
        for (int i = 0; i < kColumns * kRows; ++i) {
            Rect cell{(i % kColumns) * width + 1, (i / kColumns) * height + 1, width - 2, height - 2};
            window->addSubview(makeCell(i % 3, cell, i, image));
        }
        window->display();
    }

    std::shared_ptr<View> makeCell(int kind, const Rect& cell, int index, const std::shared_ptr<DrawableImage>& image) {
        if (kind == 0) {
            auto label = std::make_shared<Label>(cell);
            label->setFont(Font::systemFontOfSize(12));
            label->setText("Album " + std::to_string(index));
            if (!firstLabel) firstLabel = label;
            return label;
        }
        if (kind == 1) {
            auto view = std::make_shared<ImageView>(cell);
            view->setImage(image);
            return view;
        }
        auto button = std::make_shared<GradientButton>(cell);
        button->useBlackStyle();
        button->setTitle(std::to_string(index), StateNormal);
        return button;
    }
};

double pixelScale(const benchmark::State& state, int argument) { return double(state.range(argument)) / 100; }

void BM_UIFullFrame300Views(benchmark::State& state) {
    Screenful screen(pixelScale(state, 0));
    for (auto _ : state) {
        screen.window->setNeedsDisplay();
        benchmark::DoNotOptimize(screen.window->display());
    }
}
BENCHMARK(BM_UIFullFrame300Views)->Arg(100)->Arg(200)->Arg(150)->Arg(94)->Unit(benchmark::kMillisecond);

void BM_UIOneLabelChanged(benchmark::State& state) {
    Screenful screen(pixelScale(state, 0));
    int turn = 0;
    for (auto _ : state) {
        screen.firstLabel->setText(++turn % 2 ? "Album 0 (new)" : "Album 0");
        benchmark::DoNotOptimize(screen.window->display());
    }
}
BENCHMARK(BM_UIOneLabelChanged)->Arg(100)->Arg(200)->Arg(150)->Arg(94)->Unit(benchmark::kMicrosecond);

// A window filled by a scroll view of rows, each a 44-point label, on the
// list's own white (as a table's), so a scroll moves the pixels that stay.
struct RowList {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(window->bounds());

    RowList(int rows, double pixelScale) {
        constexpr double kRowHeight = 44;
        window->setPixelScale(pixelScale);
        window->setBackgroundColor(Color::whiteColor());
        list->setBackgroundColor(Color::whiteColor());
        window->addSubview(list);
        double width = window->bounds().width();
        list->setContentSize({width, rows * kRowHeight});
        for (int row = 0; row < rows; ++row) {
            auto label = std::make_shared<Label>(Rect{10, row * kRowHeight, width - 20, kRowHeight});
            label->setFont(Font::systemFontOfSize(17));
            label->setText("Track " + std::to_string(row));
            list->addSubview(label);
        }
        window->display();
    }
};

// Each frame moves the list by 7 points, over the same 3,000 points of both
// lists, so the same rows show.
void BM_UIScrollFrame(benchmark::State& state) {
    RowList rows(int(state.range(0)), pixelScale(state, 1));
    int step = 0;
    for (auto _ : state) {
        rows.list->setContentOffset({0, double(step++ * 7 % 3000)});
        benchmark::DoNotOptimize(rows.window->display());
    }
}
BENCHMARK(BM_UIScrollFrame)
    ->Args({100, 100})
    ->Args({10000, 100})
    ->Args({100, 200})
    ->Args({10000, 200})
    ->Args({100, 150})
    ->Args({100, 94})
    ->Unit(benchmark::kMicrosecond);

// A library list: rows in 26 lettered sections with an index, value-1
// cells with a track title and a time, alternating colours; rows all 44
// points high or each of its own height (44 or 60).
class LibraryRows : public TableViewDataSource, public TableViewDelegate {
public:
    LibraryRows(int rows, bool ownHeights) : ownHeights_(ownHeights) {
        for (int s = 0; s < 26; ++s) {
            titles_.push_back(std::string(1, char('A' + s)));
            counts_.push_back(rows / 26 + (s < rows % 26 ? 1 : 0));
        }
    }
    int numberOfSectionsInTableView(TableView&) override { return 26; }
    int numberOfRowsInSection(TableView&, int section) override { return counts_[size_t(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("track");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "track");
        cell->textLabel().setText(titles_[size_t(path[0])] + " track " + std::to_string(path[1]));
        cell->detailTextLabel()->setText(std::to_string(path[1] % 7 + 2) + ":" + std::to_string(path[1] % 50 + 10));
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, int section) override { return titles_[size_t(section)]; }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles_; }
    bool hasRowHeights(TableView&) override { return ownHeights_; }
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override { return path[1] % 3 ? 44 : 60; }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) override {
        cell.setBackgroundColor(path[1] % 2 ? Color::rgb255(243, 247, 252) : Color::whiteColor());
    }

private:
    bool ownHeights_;
    std::vector<std::string> titles_;
    std::vector<int> counts_;
};

// A window filled by a table of the library rows, on a manual clock that a
// frame advances by 1/60 s; drawn at a scale of pixels per point.
struct LibraryTable {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
    std::shared_ptr<LibraryRows> rows;
    std::shared_ptr<TableView> table;

    LibraryTable(int rowCount, bool ownHeights, double pixelScale = 1) {
        Clock::install(clock);
        window = std::make_shared<Window>();
        window->setPixelScale(pixelScale);
        rows = std::make_shared<LibraryRows>(rowCount, ownHeights);
        table = std::make_shared<TableView>(window->bounds());
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->display();
    }
    ~LibraryTable() { Clock::install(nullptr); }
    void frame() {
        clock->advance(Window::kFrameInterval);
        benchmark::DoNotOptimize(window->display());
    }
};

// Seconds per frame, from the frames an iteration showed.
void countFrames(benchmark::State& state, int64_t frames) {
    state.counters["per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One pass from the top to the end of 10,000 rows by drags of a finger,
// 40 points a frame, each drag held still before it lifts; range(0): rows
// of their own heights.
void BM_UITableDraggedEndToEnd(benchmark::State& state) {
    LibraryTable list(10000, state.range(0) != 0);
    constexpr double kStep = 40, kStroke = 600;
    int64_t frames = 0;
    for (auto _ : state) {
        list.table->setContentOffset({0, 0});
        double end = list.table->contentSize().height - list.window->bounds().height();
        for (int id = 1; list.table->contentOffset().y < end; ++id) {
            Point at{500, 700};
            list.window->touchDown(id, at);
            for (double moved = 0; moved < kStroke; moved += kStep) {
                at.y -= kStep;
                list.window->touchMove(id, at);
                list.frame();
                ++frames;
            }
            list.clock->advance(0.2);
            list.window->touchUp(id, at);
        }
    }
    countFrames(state, frames);
}
BENCHMARK(BM_UITableDraggedEndToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A touch on each of the 26 index titles in turn, a frame after each.
void BM_UITableIndexJumps(benchmark::State& state) {
    LibraryTable list(10000, state.range(0) != 0);
    int64_t frames = 0;
    for (auto _ : state) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            Rect title = list.table->rectForSectionIndexTitle(std::string(1, letter));
            Point at = list.table->convertPointTo({title.midX(), title.midY()}, nullptr);
            list.window->touchDown(1, at);
            list.window->touchUp(1, at);
            list.frame();
            ++frames;
        }
    }
    countFrames(state, frames);
}
BENCHMARK(BM_UITableIndexJumps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A frame that moves the table by 7 points, over the same 3,000 points for
// 100 and 10,000 rows; range(1): rows of their own heights; range(2): the
// pixels a point in percent.
void BM_UITableScrollFrame(benchmark::State& state) {
    LibraryTable list(int(state.range(0)), state.range(1) != 0, pixelScale(state, 2));
    int step = 0;
    for (auto _ : state) {
        list.table->setContentOffset({0, double(step++ * 7 % 3000)});
        list.frame();
    }
}
BENCHMARK(BM_UITableScrollFrame)
    ->Args({100, 0, 100})
    ->Args({10000, 0, 100})
    ->Args({10000, 1, 100})
    ->Args({10000, 0, 200})
    ->Args({10000, 0, 150})
    ->Args({10000, 0, 94})
    ->Unit(benchmark::kMicrosecond);

// Asks the 10,000 heights again and fills the screen anew.
void BM_UITableReloadOwnHeights(benchmark::State& state) {
    LibraryTable list(10000, true);
    for (auto _ : state) {
        list.table->reloadData();
        list.frame();
    }
}
BENCHMARK(BM_UITableReloadOwnHeights)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
