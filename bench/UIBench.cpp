// Rendering a full screen of 300 views (labels, images, gradient buttons)
// into the window's backing store, repainting after one label changed, and
// a frame of scrolling a list of 100 or 10,000 label rows.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/shell/views/GradientButton.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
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

    Screenful() {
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

void BM_UIFullFrame300Views(benchmark::State& state) {
    Screenful screen;
    for (auto _ : state) {
        screen.window->setNeedsDisplay();
        benchmark::DoNotOptimize(screen.window->display());
    }
}
BENCHMARK(BM_UIFullFrame300Views)->Unit(benchmark::kMillisecond);

void BM_UIOneLabelChanged(benchmark::State& state) {
    Screenful screen;
    int turn = 0;
    for (auto _ : state) {
        screen.firstLabel->setText(++turn % 2 ? "Album 0 (new)" : "Album 0");
        benchmark::DoNotOptimize(screen.window->display());
    }
}
BENCHMARK(BM_UIOneLabelChanged)->Unit(benchmark::kMicrosecond);

// A window filled by a scroll view of rows, each a 44-point label.
struct RowList {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(window->bounds());

    explicit RowList(int rows) {
        constexpr double kRowHeight = 44;
        window->setBackgroundColor(Color::whiteColor());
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
    RowList rows(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        rows.list->setContentOffset({0, double(step++ * 7 % 3000)});
        benchmark::DoNotOptimize(rows.window->display());
    }
}
BENCHMARK(BM_UIScrollFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hv
