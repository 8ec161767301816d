/*
 * Checks a segmented control whose segments each carry a mode, an image and an action. The fixture
 * puts one on a window with three modes, and each action appends its mode to a shared list. Tests
 * then select either through the view driver, as a user would, or in code by mode, and compare
 * that list with the mode the control reports. The driver picks by index, so the order in which
 * the modes are added matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ViewDriver.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A screen's mode control: each mode's action counts its runs.
class NPUISegmentedControlTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->addSubview(control);
        control->setFrame({100, 100, 135, 30});
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
        // The order gives the indexes the tests use: 0 is load, 1 is add, 2 is insert.
        for (const char* mode : {"load", "add", "insert"}) {
            control->addStateWithMode(Value(mode), this, [this, mode](Control&) { ran.push_back(mode); },
                                      DrawableImage::imageNamed("barplay.png"));
        }
    }
    void TearDown() override {
        // The setting is static and outlives the fixture; a test that leaves it true would change
        // how later ones behave.
        SegmentedControl::setSendsValueChangedForProgrammaticSelection(false);
        // The driver was built on the window, so it goes before the base class tears down.
        driver.reset();
        UITest::TearDown();
    }

    std::shared_ptr<NPUISegmentedControl> control = std::make_shared<NPUISegmentedControl>();
    std::unique_ptr<ViewDriver> driver;
    std::vector<std::string> ran;
};

TEST_F(NPUISegmentedControlTest, AChosenSegmentRunsItsModesActionOnce) {
    EXPECT_EQ(control->mode(), Value()) << "no mode before a selection";
    ASSERT_TRUE(driver->chooseSegment(*control, 2)) << driver->problem();
    // Comparing the whole list also catches a second run, which would leave two entries.
    EXPECT_EQ(ran, std::vector<std::string>{"insert"});
    EXPECT_EQ(control->mode(), Value("insert"));
}

// Also where a selection made in code is told as a value change.
TEST_F(NPUISegmentedControlTest, SettingAModeRunsNoAction) {
    for (bool programmaticChanges : {false, true}) {
        SegmentedControl::setSendsValueChangedForProgrammaticSelection(programmaticChanges);
        control->setMode(Value("add"));
        EXPECT_EQ(control->mode(), Value("add"));
        control->setMode(Value("shuffle"));
        EXPECT_EQ(control->mode(), Value("add")) << "a word no segment has changes nothing";
        // Moves off "add", so that the next round's first call is a real change of selection
        // again.
        control->setMode(Value("load"));
    }
    EXPECT_TRUE(ran.empty());
}

TEST_F(NPUISegmentedControlTest, AddingAModeAgainReplacesOnlyItsImageAndAction) {
    auto plus = DrawableImage::imageNamed("barplus.png");
    control->addStateWithMode(Value("add"), this, [this](Control&) { ran.push_back("new add"); }, plus);
    // Still 3 and not 4: the known mode keeps its segment at index 1.
    EXPECT_EQ(control->numberOfSegments(), 3);
    EXPECT_EQ(control->states()[1].image, plus);
    ASSERT_TRUE(driver->chooseSegment(*control, 1)) << driver->problem();
    // The replaced action would have left "add" here.
    EXPECT_EQ(ran, std::vector<std::string>{"new add"});
}

TEST_F(NPUISegmentedControlTest, AModesLabelNamesItsSegment) {
    control->setAccessibilityLabelForMode("Play next. Mode", Value("insert"));
    // A mode without a segment is ignored, and no state is made for it.
    control->setAccessibilityLabelForMode("ignored", Value("shuffle"));
    EXPECT_EQ(control->findState(Value("insert"))->accessibilityLabel, "Play next. Mode");
    EXPECT_EQ(control->findState(Value("shuffle")), nullptr);
}

// The screen the modes act on went: choosing runs nothing.
TEST_F(NPUISegmentedControlTest, AModeWhoseTargetWentRunsNothing) {
    auto screen = std::make_shared<View>();
    int runs = 0;
    // The action captures only the counter and not the screen, so nothing in it would stop it from
    // running; the count stays 0 because the control heeds that its target has gone.
    control->addStateWithMode(Value("load"), screen.get(), [&runs](Control&) { ++runs; }, nullptr);
    screen.reset();
    ASSERT_TRUE(driver->chooseSegment(*control, 0)) << driver->problem();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace hv
