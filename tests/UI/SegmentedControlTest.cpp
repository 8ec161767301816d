/*
 * Checks a segmented control by what it draws, which segment it reports selected and how often it
 * sends its value change. The fixture puts a control with two titled segments in a window and
 * counts each ValueChanged. Drawing is judged from an image of the control alone, sampled at a
 * segment's centre or near its corner; choices are made through the driver or from code. Whether a
 * selection from code sends the action is one setting for the whole class of controls, not for a
 * single one.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// The sum of the channels runs from 0 for black to 3 for white; the thresholds below are on that
// scale.
double brightness(const Color& color) { return color.red + color.green + color.blue; }

class SegmentedControlTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"One", "Two"}, Rect{20, 20, 400, 40});
        segments->addTarget(this, [this](Control&) { ++changes; }, ValueChanged);
        window->addSubview(segments);
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    void TearDown() override {
        // Runs even when a test stops at a failed assertion; left on, the shared switch would add
        // changes to the counts of later tests.
        SegmentedControl::setSendsValueChangedForProgrammaticSelection(false);
        driver.reset();
        UITest::TearDown();
    }
    Color centreOf(const CairoSurface& image, int index) {
        // The image holds only the control, so a segment's rectangle gives its pixels directly,
        // without the frame's offset of 20.
        Rect r = segments->segmentRect(index);
        return image.pixel(int(r.midX()), int(r.midY()));
    }
    // A point of the segment's fill, clear of what it shows.
    Color fillOf(const CairoSurface& image, int index) {
        Rect r = segments->segmentRect(index);
        return image.pixel(int(r.minX()) + 3, int(r.minY()) + 3);
    }

    std::shared_ptr<SegmentedControl> segments;
    std::unique_ptr<ViewDriver> driver;
    int changes = 0;
};

TEST_F(SegmentedControlTest, ImageSegmentsShowTheirImageCentredAndTheSelectedOneDarker) {
    // The selection starts on "Two" at 1, and the insert at 0 pushes it to 2. Index 99 is past the
    // end and puts its image last, at 3.
    segments->setSelectedSegmentIndex(1);
    auto red = solidImage(255, 0, 0);
    segments->insertSegmentWithImage(red, 0, false);
    segments->insertSegmentWithImage(solidImage(0, 255, 0), 99, false);
    ASSERT_EQ(segments->numberOfSegments(), 4);
    EXPECT_EQ(segments->imageForSegment(0), red);
    EXPECT_EQ(segments->titleForSegment(0), "");
    EXPECT_EQ(segments->titleForSegment(1), "One");
    // The selection stays with its segment.
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);

    auto image = ViewRenderer::renderToImage(*segments);
    expectColorNear(centreOf(*image, 0), Color::rgb(1, 0, 0));
    expectColorNear(centreOf(*image, 3), Color::rgb(0, 1, 0));
    EXPECT_LT(brightness(fillOf(*image, 2)), brightness(fillOf(*image, 0)) - 0.5);

    // A new image replaces the old one, a title replaces an image.
    segments->setImage(solidImage(0, 0, 255), 0);
    segments->setTitle("Four", 3);
    // There is no segment 9: the call must leave the four as they are.
    segments->setImage(red, 9);
    EXPECT_EQ(segments->imageForSegment(3), nullptr);
    image = ViewRenderer::renderToImage(*segments);
    expectColorNear(centreOf(*image, 0), Color::rgb(0, 0, 1));
    Color titled = centreOf(*image, 3);
    // A leftover green image would lift green far above red; a title on its fill has them about
    // equal.
    EXPECT_NEAR(titled.green, titled.red, 0.05) << "the green image is gone";
    // A segment with an image adds an empty string, hence the leading bar.
    EXPECT_EQ(segments->displayedText(), "|One|Two|Four");

    // An image larger than its segment is made smaller to fit in it.
    segments->setImage(solidImage(255, 0, 0, 300), 1);
    image = ViewRenderer::renderToImage(*segments);
    expectColorNear(centreOf(*image, 1), Color::rgb(1, 0, 0));
    // Still near white three pixels in from the corner: the shrunk image leaves the fill around it
    // visible.
    EXPECT_GT(brightness(fillOf(*image, 1)), 2.5);
}

TEST_F(SegmentedControlTest, TheBarStyleIsThirtyPointsHighInTheTintWithTheSelectionDarker) {
    segments->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    EXPECT_EQ(segments->frame(), (Rect{20, 20, 400, SegmentedControl::kBarHeight}));
    segments->setSelectedSegmentIndex(0);
    auto image = ViewRenderer::renderToImage(*segments);
    expectColorNear(fillOf(*image, 1), NavigationBar::defaultTintColor());
    EXPECT_LT(brightness(fillOf(*image, 0)), brightness(fillOf(*image, 1)) - 0.2);
    EXPECT_EQ(changes, 0);
}

TEST_F(SegmentedControlTest, ADriverFindsAndChoosesASegmentByItsLabel) {
    segments->setImage(solidImage(0, 0, 255), 1);
    segments->setAccessibilityLabelForSegment("Play. Mode", 1);
    segments->setAccessibilityLabelForSegment("Nowhere", 7);
    EXPECT_EQ(segments->accessibilityLabelForSegment(1), "Play. Mode");
    View* mode = driver->findByLabel("Play. Mode");
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(driver->tap(*mode)) << driver->problem();
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);

    // The label moves with its segment when one is inserted before it.
    segments->insertSegmentWithImage(solidImage(255, 0, 0), 0, true);
    // Selecting another segment first makes the tap a visible change; the labelled one has gone
    // from 1 to 2.
    segments->setSelectedSegmentIndex(0);
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Play. Mode"))) << driver->problem();
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    // A disabled segment is reached but not chosen.
    segments->setEnabledForSegment(false, 2);
    segments->setSelectedSegmentIndex(0);
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Play. Mode"))) << driver->problem();
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    // One for each of the two taps that chose a segment; the selections from code and the tap on
    // the disabled one add none.
    EXPECT_EQ(changes, 2);
}

// A momentary control (the browser's back and forward) tells its action
// which segment was tapped, and keeps none selected after.
TEST_F(SegmentedControlTest, AMomentaryControlsActionReadsTheTappedSegmentAndNoneStaysSelected) {
    segments->setMomentary(true);
    segments->setAccessibilityLabelForSegment("Previous", 0);
    segments->setAccessibilityLabelForSegment("Next", 1);
    std::vector<int> told;
    segments->addTarget(this, [&](Control&) { told.push_back(segments->selectedSegmentIndex()); }, ValueChanged);
    // "Previous" twice in a row is told twice, since no selection stays that would make the second
    // tap no change.
    for (const char* label : {"Next", "Previous", "Previous"}) {
        ASSERT_TRUE(driver->chooseSegment(*segments, label)) << driver->problem();
        EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment) << label;
    }
    EXPECT_EQ(told, (std::vector<int>{1, 0, 0}));
}

TEST_F(SegmentedControlTest, SelectingFromCodeSendsValueChangedOnlyWhereSwitchedOnAndOnlyForAChange) {
    struct Case {
        bool sends;
        int index;
        int expectedChanges;
    };
    // The cases build on each other's selection: 1 silently, 0 sent, 0 again no change, clearing
    // it sent, then 1 silently. Another order would need other counts.
    const Case cases[] = {{false, 1, 0}, {true, 0, 1}, {true, 0, 0}, {true, SegmentedControl::kNoSegment, 1},
                          {false, 1, 0}};
    EXPECT_FALSE(SegmentedControl::sendsValueChangedForProgrammaticSelection());
    for (const Case& c : cases) {
        SegmentedControl::setSendsValueChangedForProgrammaticSelection(c.sends);
        changes = 0;
        segments->setSelectedSegmentIndex(c.index);
        EXPECT_EQ(segments->selectedSegmentIndex(), c.index);
        EXPECT_EQ(changes, c.expectedChanges) << "sends " << c.sends << " index " << c.index;
    }
    // A tap sends it once, switched on or not.
    SegmentedControl::setSendsValueChangedForProgrammaticSelection(true);
    changes = 0;
    // The last case left 1 selected, so tapping 0 is a change; a count of 2 would mean it was sent
    // as a selection from code as well.
    ASSERT_TRUE(driver->chooseSegment(*segments, 0)) << driver->problem();
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace hv
