// The tablet's screen shown in desktop windows of other sizes and scales:
// a click at a position of the desktop window taps the view drawn there.

#include "Platform/UI/Button.h"
#include "Platform/UI/WindowFit.h"
#include "UITestSupport.h"

namespace hv {
namespace {

using WindowFitTest = UITest;

// A desktop window (in its toolkit's units, each deviceScale pixels) and
// where the 1024 x 768 screen shows in it: its points per window unit and
// the bars' width left and above it, in window units.
struct Shown {
    const char* what;
    Size window;
    double deviceScale;
    double factor;
    double barLeft;
    double barTop;
};

const Shown kShown[] = {
    {"the screen's own size", {1024, 768}, 1, 1, 0, 0},
    {"the same size at a scale of 2", {1024, 768}, 2, 1, 0, 0},
    {"the same size at a scale of 1.5", {1024, 768}, 1.5, 1, 0, 0},
    {"a larger, wider window", {2048, 1200}, 1, 1.5625, 224, 0},
    {"a larger, wider window at 2", {2048, 1200}, 2, 1.5625, 224, 0},
    {"a smaller, taller window", {640, 720}, 1, 0.625, 0, 120},
    {"a 1280 x 720 desktop at 2", {1280, 720}, 2, 0.9375, 160, 0},
    {"a smaller window at 1.5", {683, 384}, 1.5, 0.5, 85.333, 0},
};

TEST_F(WindowFitTest, AClickAtAWindowPositionTapsTheViewShownThere) {
    auto button = std::make_shared<Button>(Rect{600, 500, 120, 44});
    int taps = 0;
    button->addTarget(this, [&](Control&) { ++taps; }, TouchUpInside);
    window->addSubview(button);
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(shown.what);
        WindowFit fit(window->bounds().size, shown.window, shown.deviceScale);
        EXPECT_DOUBLE_EQ(fit.factor(), shown.factor);
        EXPECT_DOUBLE_EQ(fit.pixelScale(), shown.factor * shown.deviceScale);
        // The screen's drawing starts on a whole pixel, within half a unit of
        // the bar's edge, and ends inside the window.
        EXPECT_NEAR(fit.pixelX() / shown.deviceScale, shown.barLeft, 0.5);
        EXPECT_NEAR(fit.pixelY() / shown.deviceScale, shown.barTop, 0.5);
        EXPECT_LE(fit.pixelX() + fit.pixelWidth(), shown.window.width * shown.deviceScale);
        EXPECT_LE(fit.pixelY() + fit.pixelHeight(), shown.window.height * shown.deviceScale);

        auto clickAt = [&](double x, double y) {
            Point at = fit.pointAt({x, y});
            window->touchDown(1, at);
            window->touchUp(1, at);
            advance(0.5);
        };
        auto inWindow = [&](double x, double y) {
            return Point{fit.pixelX() / shown.deviceScale + x * shown.factor,
                         fit.pixelY() / shown.deviceScale + y * shown.factor};
        };
        taps = 0;
        Point middle = inWindow(660, 522);
        clickAt(middle.x, middle.y);
        EXPECT_EQ(taps, 1) << "the button's middle";
        Point leftOfIt = inWindow(600, 522);
        clickAt(leftOfIt.x - 2, leftOfIt.y);
        Point belowIt = inWindow(660, 544);
        clickAt(belowIt.x, belowIt.y + 2);
        EXPECT_EQ(taps, 1) << "beside the button";

        Rect frame = fit.windowRect(button->frame());
        EXPECT_NEAR(frame.minX(), inWindow(600, 500).x, 1e-9);
        EXPECT_NEAR(frame.width(), 120 * shown.factor, 1e-9);
        // What GTK is asked to show again covers the button's pixels.
        Region shownAgain = fit.windowRegion(Region(button->frame()));
        Region covered = shownAgain;
        covered.add(frame);
        EXPECT_EQ(covered, shownAgain);
        EXPECT_LE(shownAgain.area(), (frame.width() + 2) * (frame.height() + 2));
    }
}

// A window opens as large as the work area holds it, never larger than the
// screen, its proportions kept.
TEST(WindowFitSize, TheOpeningSizeIsTheScreensOrAsMuchAsTheRoomHolds) {
    struct Case {
        Size room;
        Size opened;
    };
    for (const Case& c : {Case{{1920, 1050}, {1024, 768}}, Case{{1366, 738}, {984, 738}},
                          Case{{1280, 690}, {920, 690}}, Case{{800, 1000}, {800, 600}}}) {
        EXPECT_EQ(WindowFit::fittedSize({1024, 768}, c.room), c.opened);
    }
}

}  // namespace
}  // namespace hv
