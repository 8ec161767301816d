#include <memory>
#include <string>
#include <vector>

#include "Classes/views/DirectPlayTable.h"
#include "Classes/views/NPUIArtworkView.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/TableTestSupport.h"

namespace hv {
namespace {

// A picture w × h, red above its middle row and blue below.
std::shared_ptr<DrawableImage> twoToned(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(y < height / 2 ? 255 : 0), 0, uint8_t(y < height / 2 ? 0 : 255), 255});
    }
    return std::make_shared<DrawableImage>(std::make_shared<Image>(width, height, std::move(rgba)));
}

// The rows of pixels (at the middle column) and columns (at the middle row)
// that are drawn.
struct Drawn {
    int top = -1, bottom = -1, left = -1, right = -1;
};
Drawn drawnExtent(View& view) {
    auto image = ViewRenderer::renderToImage(view);
    Drawn drawn;
    int w = int(view.bounds().width()), h = int(view.bounds().height());
    for (int y = 0; y < h; ++y) {
        if (image->pixel(w / 2, y).alpha > 0.5) drawn.bottom = y, drawn.top = drawn.top < 0 ? y : drawn.top;
    }
    for (int x = 0; x < w; ++x) {
        if (image->pixel(x, h / 2).alpha > 0.5) drawn.right = x, drawn.left = drawn.left < 0 ? x : drawn.left;
    }
    return drawn;
}

using NPUIArtworkViewTest = DrivenUITest;

// Fitted without distortion and centred along the shorter side, read from
// the pixels; upside down when flipped.
TEST_F(NPUIArtworkViewTest, AnImageIsDrawnFittedAndCentredUprightOrFlipped) {
    struct Case {
        int width, height;
        Drawn drawn;
    };
    for (const Case& c : std::vector<Case>{{200, 100, {75, 224, 0, 299}}, {100, 200, {0, 299, 75, 224}}, {64, 64, {0, 299, 0, 299}}}) {
        auto view = std::make_shared<NPUIArtworkView>(Rect{0, 0, 300, 300});
        view->setImage(twoToned(c.width, c.height));
        Drawn drawn = drawnExtent(*view);
        EXPECT_EQ(drawn.top, c.drawn.top) << c.width << "x" << c.height;
        EXPECT_EQ(drawn.bottom, c.drawn.bottom) << c.width << "x" << c.height;
        EXPECT_EQ(drawn.left, c.drawn.left) << c.width << "x" << c.height;
        EXPECT_EQ(drawn.right, c.drawn.right) << c.width << "x" << c.height;
    }
    auto view = std::make_shared<NPUIArtworkView>(Rect{0, 0, 300, 300});
    view->setImage(twoToned(200, 100));
    expectColorNear(ViewRenderer::renderToImage(*view)->pixel(150, 80), Color::rgb(1, 0, 0));
    view->setFlipped(true);
    expectColorNear(ViewRenderer::renderToImage(*view)->pixel(150, 80), Color::rgb(0, 0, 1));
    expectColorNear(ViewRenderer::renderToImage(*view)->pixel(150, 220), Color::rgb(1, 0, 0));
}

// The panel's cover: a square picture fills the rectangle set before it.
TEST_F(NPUIArtworkViewTest, ARectangleSetBeforeTheImagePlacesIt) {
    auto view = std::make_shared<NPUIArtworkView>(Rect{0, 0, 240, 200});
    view->setRect({34, 11, 170, 170});
    view->setImage(solidImage(0, 200, 0, 50, 50));
    auto image = ViewRenderer::renderToImage(*view);
    expectColorNear(image->pixel(35, 12), Color::rgb(0, 200 / 255.0, 0));
    expectColorNear(image->pixel(203, 180), Color::rgb(0, 200 / 255.0, 0));
    EXPECT_EQ(image->pixel(33, 100).alpha, 0);
    EXPECT_EQ(image->pixel(100, 182).alpha, 0);
    view->setFrame({0, 0, 100, 100});
    EXPECT_EQ(view->rect(), (Rect{0, 0, 100, 100}));
}

// A table of artwork rows that notes the rows played.
struct RowPlayingTable : TableView, DirectPlayTable {
    using TableView::TableView;
    std::vector<std::string> played;
    void directPlayWithIndexPath(const IndexPath& path) override { played.push_back(pathText(path)); }
};

// Held 0.8 s on a row's artwork the row plays once and the release sends
// no touch-up; lifted after 0.5 s only the touch-up is sent.
TEST_F(NPUIArtworkViewTest, ALongTouchOnArtworkInATablePlaysItsRowInsteadOfTheTap) {
    auto rows = Rows::plain(3);
    auto table = std::make_shared<RowPlayingTable>(Rect{0, 0, 320, 300});
    table->setDataSource(rows);
    window->addSubview(table);
    auto artwork = std::make_shared<NPUIArtworkView>(Rect{10, 44, 40, 40});
    table->addSubview(artwork);
    table->layoutIfNeeded();
    int taps = 0;
    artwork->addTarget(this, [&](Control&) { ++taps; }, TouchUpInside);
    for (double held : {0.8, 0.5}) {
        window->touchDown(1, {30, 64});
        advance(held);
        window->touchUp(1, {30, 64});
    }
    EXPECT_EQ(table->played, std::vector<std::string>{"0.1"});
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace hv
