/*
 * Turns picker wheels by drag, flick, mouse wheel, driver and code, and checks that each comes to
 * rest on a row and which turns are reported. A data source of numbered rows feeds the plain
 * picker and records the reports, while the clock is advanced by hand to let a wheel settle. The
 * date picker tests use the same wheels, hours in component 0 and minutes in component 1, and
 * check how rows map to a time in a zone.
 */
#include <string>
#include <vector>

#include "Platform/UI/DatePicker.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/PickerWheel.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// Wheels of numbered rows, the first 400 wide, the others sharing the rest;
// it notes what the wheels report.
class NumberedRows : public PickerViewDataSource {
public:
    // One entry for each wheel, holding its number of rows. After a change the picker must be told
    // to reload.
    std::vector<int> rows{30};
    std::vector<std::pair<int, int>> selected;
    int numberOfComponentsInPickerView(PickerView&) override { return int(rows.size()); }
    int numberOfRowsInComponent(PickerView&, int component) override { return rows[size_t(component)]; }
    std::string titleForRow(PickerView&, int row, int component) override {
        return std::to_string(component) + "-" + std::to_string(row);
    }
    // Zero asks for no width of its own. Such wheels share what is left: in a picker 1000 wide
    // with three wheels, (1000 - 400) / 2 = 300 each.
    double widthForComponent(PickerView&, int component) override { return component == 0 ? 400 : 0; }
    // The pairs hold the row first, then the component.
    void didSelectRow(PickerView&, int row, int component) override { selected.push_back({row, component}); }
};

class PickerViewTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        picker = std::make_shared<PickerView>(Rect{0, 400, 1000, PickerView::kHeight});
        window->addSubview(picker);
        picker->setDataSource(rows);
        // Lays the wheels out before a test touches them or reads their offsets.
        window->layoutIfNeeded();
    }
    // The component must exist, as the pointer is used unchecked.
    PickerWheel& wheel(int component = 0) { return *static_cast<PickerWheel*>(picker->wheelView(component)); }
    // The row rests exactly in the middle band.
    void expectRestingOn(int row) {
        EXPECT_EQ(picker->selectedRowInComponent(0), row);
        // The middle of the picker must lie on the middle of the row: for row 2 that is 2.5 row
        // heights down the content.
        EXPECT_DOUBLE_EQ(wheel().contentOffset().y + PickerView::kHeight / 2, (row + 0.5) * PickerView::kRowHeight);
    }
    std::shared_ptr<NumberedRows> rows = std::make_shared<NumberedRows>();
    std::shared_ptr<PickerView> picker;
};

TEST_F(PickerViewTest, WheelsTakeTheirWidthsAndSelectWithinTheirRows) {
    rows->rows = {30, 4, 0};
    picker->reloadAllComponents();
    window->layoutIfNeeded();
    EXPECT_EQ(picker->numberOfComponents(), 3);
    EXPECT_DOUBLE_EQ(picker->widthForComponent(0), 400);
    EXPECT_DOUBLE_EQ(picker->widthForComponent(1), 300);
    EXPECT_EQ(picker->titleForRow(3, 1), "1-3");
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(2), -1) << "a wheel without rows selects none";
    // There is no wheel 7, and asking for it gives the same -1 as an empty wheel.
    EXPECT_EQ(picker->selectedRowInComponent(7), -1);
    // Row 99 is held to the last of the four rows, 3.
    picker->selectRow(99, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    EXPECT_NE(dumpTree(*window).find("row=0 row=3 row=-1"), std::string::npos) << dumpTree(*window);
    EXPECT_TRUE(rows->selected.empty()) << "a row selected from code is not reported";
}

TEST_F(PickerViewTest, ADraggedWheelSnapsToTheNearestRowAndReportsIt) {
    // Dragging up by 2.4 row heights leaves the wheel between rows 2 and 3, nearer to 2. The whole
    // drag makes a single report.
    ASSERT_TRUE(driver->drag(wheel(), {0, -2.4 * PickerView::kRowHeight}));
    advance(0.5);
    expectRestingOn(2);
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], std::make_pair(2, 0));
    EXPECT_EQ(wheel().displayedText(), "0-2");
}

TEST_F(PickerViewTest, AThrownWheelGlidesAndComesToRestOnARow) {
    ASSERT_TRUE(driver->flick(wheel(), {0, -150}));
    // Long enough for the glide to run out and the wheel to settle.
    advance(5);
    int row = picker->selectedRowInComponent(0);
    EXPECT_GT(row, 3) << "the glide carries it past where the finger left it";
    expectRestingOn(row);
    // Only the last report has to match the resting row, whatever was reported on the way.
    EXPECT_EQ(rows->selected.back().first, row);
}

TEST_F(PickerViewTest, EachTurnOfTheMouseWheelMovesAtLeastOneRowWithinTheEnds) {
    Point over = wheel().convertPointTo({wheel().bounds().midX(), wheel().bounds().midY()}, nullptr);
    // Even a turn as small as 5 moves one whole row.
    window->scrollWheel(over, 0, 5);
    advance(0.5);
    expectRestingOn(1);
    // Three row heights take the wheel from row 1 to row 4.
    window->scrollWheel(over, 0, 3 * PickerView::kRowHeight);
    advance(0.5);
    expectRestingOn(4);
    // Ten turns of at least one row each would pass the top from row 4, so the wheel must stop at
    // row 0. No time passes between them, so each turn comes before the last has settled.
    for (int turn = 0; turn < 10; ++turn) window->scrollWheel(over, 0, -50);
    advance(0.5);
    expectRestingOn(0);
    EXPECT_EQ(rows->selected.back().first, 0);
}

TEST_F(PickerViewTest, OnlyTheRowsInSightAreDrawn) {
    rows->rows = {10000};
    picker->reloadAllComponents();
    picker->selectRow(5000, 0, false);
    // Draws now, since the strings read below are those of the last drawing.
    window->display();
    const auto& drawn = wheel().drawnStrings();
    EXPECT_LE(drawn.size(), 7u);
    bool middle = false;
    for (const DrawnString& s : drawn) middle = middle || s.text == "0-5000";
    EXPECT_TRUE(middle);
}

TEST_F(PickerViewTest, ThePickerFindsItsRowForTheDriverFromEitherSide) {
    ASSERT_TRUE(driver->pick(*picker, "0-7"));
    expectRestingOn(7);
    // Row 2 lies behind row 7, so the driver has to turn the wheel back.
    ASSERT_TRUE(driver->pick(*picker, "0-2"));
    expectRestingOn(2);
    // A title that no row has makes the pick fail.
    EXPECT_FALSE(driver->pick(*picker, "nothing"));
    EXPECT_EQ(driver->shownPicker(), picker.get());
}

class DatePickerTest : public DrivenUITest {
protected:
    // 2026-12-13 19:32:10 in Berlin (UTC+1).
    static constexpr double kEvening = 1797186730;
};

TEST_F(DatePickerTest, TheWheelsShowTheTimeInTheZoneOnStepsOfTheInterval) {
    auto picker = std::make_shared<DatePicker>(Rect{0, 400, 600, PickerView::kHeight});
    window->addSubview(picker);
    picker->setTimeZone("Europe/Berlin");
    picker->setMinuteInterval(5);
    picker->setMinuteInterval(7);
    picker->setDate(kEvening);
    EXPECT_EQ(picker->minuteInterval(), 5) << "7 does not divide the hour";
    // 60 / 5 = 12 rows of minutes.
    EXPECT_EQ(picker->wheels().numberOfRowsInComponent(1), 12);
    EXPECT_EQ(picker->wheels().selectedRowInComponent(0), 19);
    // Minute 32 falls on the step at 30, which is row 6. The date itself is not rounded, as the
    // dumped state still says 19:32.
    EXPECT_EQ(picker->wheels().selectedRowInComponent(1), 6);
    EXPECT_EQ(picker->dumpedState(), "time=19:32 zone=Europe/Berlin interval=5");
    picker->setTimeZone("UTC");
    // The same moment is an hour earlier in UTC, so changing the zone turns the hour wheel.
    EXPECT_EQ(picker->wheels().selectedRowInComponent(0), 18);
}

TEST_F(DatePickerTest, TurningAWheelKeepsTheDayAndSendsValueChanged) {
    auto picker = std::make_shared<DatePicker>(Rect{0, 400, 600, PickerView::kHeight});
    window->addSubview(picker);
    window->layoutIfNeeded();
    picker->setTimeZone("Europe/Berlin");
    picker->setMinuteInterval(5);
    picker->setDate(kEvening);
    int changes = 0;
    picker->addTarget(this, [&](Control&) { ++changes; }, ValueChanged);
    // No hour is called "45", so this turns the minute wheel.
    ASSERT_TRUE(driver->pick(picker->wheels(), "45"));
    EXPECT_GT(changes, 0);
    // From 19:32:10, 13 minutes on is 19:45:10. Taking off the 10 seconds gives the full minute
    // that a turned wheel sets.
    EXPECT_EQ(picker->date(), kEvening + 13 * 60 - 10) << "19:45:00 of the same day";
}

// A script's driver runs a whole stroke at once, while the clock goes on by
// a hair between its touches: its drags still turn the wheel the rows they
// cover, neither throwing it to an end nor leaving it gliding.
TEST_F(DatePickerTest, ADriverWhoseStrokesTakeNoTimeTurnsTheHourWheelToTheHourAsked) {
    auto picker = std::make_shared<DatePicker>(Rect{0, 400, 600, PickerView::kHeight});
    window->addSubview(picker);
    window->layoutIfNeeded();
    picker->setTimeZone("UTC");
    picker->setDate(7 * 3600);
    // Ignores the time the driver asks for and moves the clock one millisecond instead.
    ViewDriver instant(*window, [this](TimeInterval) { clock->advance(0.001); });
    // From 07 the wheel goes forward by one row, then by three, then back by eight.
    for (const char* hour : {"08", "11", "03"}) {
        ASSERT_TRUE(instant.pick(picker->wheels(), hour)) << hour << ": " << instant.problem();
        EXPECT_EQ(picker->wheels().titleForRow(picker->wheels().selectedRowInComponent(0), 0), hour);
    }
    // Any glide left over would show within this time. The minutes must still read 00, so only the
    // hour wheel may have turned.
    advance(5);
    EXPECT_EQ(picker->dumpedState(), "time=03:00 zone=UTC interval=1");
}

}  // namespace
}  // namespace hv
