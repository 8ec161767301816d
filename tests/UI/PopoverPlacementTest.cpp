#include <memory>
#include <string>

#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// The window's title bar and the margin a popover keeps from it and from
// the window's edges.
constexpr double kBar = 44;
constexpr double kMargin = 10;
const Size kAsked{300, 400};

class PopoverPlacementTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->setBarInsets({kBar, 0, 0, 0});
        window->setBackgroundColor(Color::whiteColor());
        content = std::make_shared<ViewController>();
        content->setContentSizeForViewInPopover(kAsked);
        popover = std::make_unique<PopoverController>(content);
    }
    void TearDown() override {
        popover.reset();
        UITest::TearDown();
    }
    Rect shownFrame() const { return content->view().superview()->frame(); }
    // The arrow as the window holds it, by its class.
    View* arrowView() const {
        for (const auto& view : window->subviews())
            if (view->className() == "PopoverArrowView") return view.get();
        return nullptr;
    }

    std::shared_ptr<ViewController> content;
    std::unique_ptr<PopoverController> popover;
};

bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

// Where the arrow's tip is: the middle of its side facing away from the frame.
Point tipOf(const Rect& arrow, PopoverArrowDirection direction) {
    switch (direction) {
        case PopoverArrowUp: return {arrow.midX(), arrow.minY()};
        case PopoverArrowDown: return {arrow.midX(), arrow.maxY()};
        case PopoverArrowLeft: return {arrow.minX(), arrow.midY()};
        default: return {arrow.maxX(), arrow.midY()};
    }
}

// Anchors at each edge and corner, each allowed side alone, and anchors too
// big for the content: the popover stays within the window less its bar and
// margin, beside the anchor and never over it, cut to the room it has, its
// arrow at the anchor's middle where the frame's straight edge reaches it.
TEST_F(PopoverPlacementTest, APopoverSitsBesideItsAnchorWithinTheWindowAndPointsAtIt) {
    struct Case {
        const char* name;
        Rect anchor;
        unsigned directions;
        PopoverArrowDirection expected;
    };
    const Case cases[] = {
        {"under the title bar", {462, 50, 100, 40}, PopoverArrowAny, PopoverArrowUp},
        {"at the bottom edge", {462, 718, 100, 40}, PopoverArrowAny, PopoverArrowDown},
        {"at the left edge", {0, 364, 40, 40}, PopoverArrowAny, PopoverArrowLeft},
        {"at the right edge", {984, 364, 40, 40}, PopoverArrowAny, PopoverArrowRight},
        {"in the top left corner", {0, 44, 60, 40}, PopoverArrowAny, PopoverArrowUp},
        {"in the top right corner", {964, 44, 60, 40}, PopoverArrowAny, PopoverArrowUp},
        {"in the bottom left corner (the players button)", {10, 716, 106, 26}, PopoverArrowAny, PopoverArrowDown},
        {"in the bottom right corner", {964, 728, 60, 40}, PopoverArrowAny, PopoverArrowDown},
        {"in the middle, arrow up only", {462, 364, 100, 40}, PopoverArrowUp, PopoverArrowUp},
        {"in the middle, arrow down only", {462, 364, 100, 40}, PopoverArrowDown, PopoverArrowDown},
        {"in the middle, arrow left only", {462, 364, 100, 40}, PopoverArrowLeft, PopoverArrowLeft},
        {"in the middle, arrow right only", {462, 364, 100, 40}, PopoverArrowRight, PopoverArrowRight},
        {"a cover near the right edge, left or right (the album grid)",
         {634, 126, 150, 150}, PopoverArrowLeft | PopoverArrowRight, PopoverArrowRight},
        {"a row near the top, left or right", {240, 60, 200, 44}, PopoverArrowLeft | PopoverArrowRight,
         PopoverArrowLeft},
        {"so big that no side holds the content", {100, 150, 824, 500}, PopoverArrowAny, PopoverArrowLeft},
        {"the whole window", {0, 0, 1024, 768}, PopoverArrowAny, PopoverArrowUnknown},
    };
    const Rect area{kMargin, kBar + kMargin, 1024 - 2 * kMargin, 768 - kBar - 2 * kMargin};
    for (const Case& shown : cases) {
        SCOPED_TRACE(shown.name);
        popover->presentPopoverFromRect(shown.anchor, *window, shown.directions, false);
        const Rect frame = shownFrame();
        EXPECT_EQ(popover->arrowDirection(), shown.expected);
        EXPECT_TRUE(within(frame, area)) << frame.minX() << " " << frame.minY() << " " << frame.width() << " "
                                         << frame.height();
        // Cut to its room, the content scrolls in what is shown of it.
        EXPECT_EQ(content->view().frame().size, frame.size);
        EXPECT_LE(frame.width(), kAsked.width);
        EXPECT_LE(frame.height(), kAsked.height);
        View* arrow = arrowView();
        ASSERT_NE(arrow, nullptr);
        if (shown.expected == PopoverArrowUnknown) {
            EXPECT_TRUE(arrow->isHidden());
            popover->dismissPopoverAnimated(false);
            continue;
        }
        EXPECT_FALSE(frame.intersects(shown.anchor));
        EXPECT_FALSE(arrow->isHidden());
        EXPECT_FALSE(arrow->frame().intersects(shown.anchor));
        const Point tip = tipOf(arrow->frame(), shown.expected);
        const bool vertical = shown.expected == PopoverArrowUp || shown.expected == PopoverArrowDown;
        // Along the edge: at the anchor's middle, else as near as the
        // frame's straight edge goes, still within the anchor's span.
        const double middle = vertical ? shown.anchor.midX() : shown.anchor.midY();
        const double low = vertical ? frame.minX() : frame.minY();
        const double high = vertical ? frame.maxX() : frame.maxY();
        const double at = vertical ? tip.x : tip.y;
        const double reach = PopoverPlacement::kCornerKeep + PopoverPlacement::kArrowHalfBase;
        if (middle >= low + reach && middle <= high - reach)
            EXPECT_DOUBLE_EQ(at, middle);
        else
            EXPECT_TRUE(at >= low + reach && at <= high - reach) << at;
        EXPECT_GE(at, vertical ? shown.anchor.minX() : shown.anchor.minY());
        EXPECT_LE(at, vertical ? shown.anchor.maxX() : shown.anchor.maxY());
        // Across it: the tip faces the anchor and the base meets the frame.
        switch (shown.expected) {
            case PopoverArrowUp:
                EXPECT_GE(tip.y, shown.anchor.maxY());
                EXPECT_EQ(arrow->frame().maxY(), frame.minY());
                break;
            case PopoverArrowDown:
                EXPECT_LE(tip.y, shown.anchor.minY());
                EXPECT_EQ(arrow->frame().minY(), frame.maxY());
                break;
            case PopoverArrowLeft:
                EXPECT_GE(tip.x, shown.anchor.maxX());
                EXPECT_EQ(arrow->frame().maxX(), frame.minX());
                break;
            default:
                EXPECT_LE(tip.x, shown.anchor.minX());
                EXPECT_EQ(arrow->frame().minX(), frame.maxX());
                break;
        }
        popover->dismissPopoverAnimated(false);
    }
}

// The arrow is drawn in the frame's colour between the frame and its
// anchor, a triangle narrowing to its tip.
TEST_F(PopoverPlacementTest, TheArrowIsDrawnBetweenTheFrameAndTheAnchor) {
    const Rect anchor{462, 200, 100, 40};
    popover->presentPopoverFromRect(anchor, *window, PopoverArrowUp, false);
    const Rect frame = shownFrame();
    const Color dark = Color::white(0.1);
    auto picture = ViewRenderer::renderToImage(*window);
    // Near the base, the arrow is nearly as wide as its base; near its tip, narrow.
    const int middle = int(anchor.midX());
    const int nearBase = int(frame.minY()) - 2;
    const int nearTip = int(anchor.maxY()) + 2;
    expectColorNear(picture->pixel(middle, nearBase), dark);
    expectColorNear(picture->pixel(middle - 9, nearBase), dark);
    expectColorNear(picture->pixel(middle, nearTip), dark, 0.2);
    expectColorNear(picture->pixel(middle - 9, nearTip), Color::whiteColor());
    expectColorNear(picture->pixel(middle - 20, nearBase), Color::whiteColor());
}

}  // namespace
}  // namespace hv
