#include <cmath>
#include <string>
#include <vector>

#include "Platform/UI/Caret.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A field as the menu rows have it (rounded border, clear button always),
// the window shown by a host that notes each frame and what it repainted,
// on the driven clock without a display's frame clock.
class CaretTest : public DrivenUITest {
protected:
    struct Frame {
        TimeInterval time;
        Rect repainted;
    };
    void SetUp() override {
        DrivenUITest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setClearButtonMode(TextFieldViewMode::Always);
        window->addSubview(field);
        window->display();
        window->setDisplayRequest([this] { frames.push_back({clock->now(), window->display().extents()}); });
    }
    void TearDown() override {
        window->setDisplayRequest(nullptr);
        Caret::setBlink({});
        DrivenUITest::TearDown();
    }
    // Lets the clock run a millisecond at a time, so that each frame comes
    // when it is due.
    void runInSteps(TimeInterval seconds) {
        for (long step = 0; step < std::lround(seconds * 1000); ++step) {
            RunLoop::main().drain();
            clock->advance(0.001);
        }
        RunLoop::main().drain();
    }
    std::vector<Frame> framesSince(TimeInterval start) const {
        std::vector<Frame> since;
        for (const Frame& frame : frames)
            if (frame.time > start) since.push_back(frame);
        return since;
    }
    Rect caretInWindow() const { return field->convertRectTo(field->caretRect(), nullptr); }
    // Whether the window's pixels show a lit caret: its middle column dark.
    bool caretShows() const {
        Rect caret = caretInWindow();
        Color middle = window->backingStore().surface().pixel(int(caret.midX()), int(caret.midY()));
        return middle.red < 0.3 && middle.green < 0.3 && middle.blue < 0.3;
    }
    const DrawnString* drawnText() const {
        for (const DrawnString& drawn : field->drawnStrings())
            if (drawn.text == field->text()) return &drawn;
        return nullptr;
    }

    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{100, 100, 200, 31});
    std::vector<Frame> frames;
};

// The caret stands right after the text; a text longer than the field
// scrolls left so that its end and the caret show inside the text's room,
// clear of the clear button; the editing over, the text shows from its start.
TEST_F(CaretTest, TheCaretFollowsTheTextAndALongEntryScrollsItsEndIntoView) {
    ASSERT_TRUE(driver->tap(*field)) << driver->problem();
    window->display();
    Rect room = field->textRect();
    EXPECT_EQ(field->caretRect(), (Rect{room.minX(), room.minY(), Caret::kWidth, room.height()}));
    EXPECT_TRUE(caretShows());

    ASSERT_TRUE(driver->typeText("Den"));
    window->display();
    room = field->textRect();
    EXPECT_NEAR(field->caretRect().minX(), room.minX() + sizeWithFont("Den", *Font::systemFontOfSize(17)).width, 1);
    EXPECT_TRUE(caretShows());

    const std::string longName = " by the river, in the house at the end of the lane";
    ASSERT_TRUE(driver->typeText(longName));
    window->display();
    room = field->textRect();
    Rect caret = field->caretRect();
    Rect clear = field->clearButtonRect();
    EXPECT_LE(caret.maxX(), room.maxX());
    EXPECT_GE(caret.minX(), room.maxX() - Caret::kWidth - 1);
    EXPECT_LT(room.maxX(), clear.minX());
    EXPECT_TRUE(caretShows());
    const DrawnString* drawn = drawnText();
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->rect.maxX(), caret.minX(), 1) << "the text's end meets the caret";
    EXPECT_LT(drawn->rect.minX(), room.minX()) << "its start scrolled out to the left";

    ASSERT_TRUE(field->resignFirstResponder());
    window->display();
    EXPECT_EQ(field->caretRect(), Rect{});
    drawn = drawnText();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->rect.minX(), field->textRect().minX()) << "shown from its start again";
}

// Idle, the caret blinks at the desktop's pace, each blink repainting only
// its own rectangle, until the blink's timeout leaves it lit and the window
// draws nothing more.
TEST_F(CaretTest, AnIdleCaretBlinksAtTheDesktopsPaceOnlyInItsRectangleUntilItsTimeout) {
    struct Case {
        const char* desktop;
        Caret::Blink blink;
        size_t blinks;
    };
    const Case cases[] = {
        // Lit 0.8 s, dark 0.4 s: 2 repaints each 1.2 s, 16 in the 10 s.
        {"GTK's defaults", {}, 16},
        // Lit 0.4 s, dark 0.2 s for 2 s: dark at 0.4, 1.0, 1.6, lit again after each.
        {"quick and short", {true, 0.6, 2}, 6},
        {"no blinking", {false, 1.2, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        Caret::setBlink(c.blink);
        ASSERT_TRUE(driver->tap(*field)) << driver->problem();
        ASSERT_TRUE(driver->typeText("Den"));
        runInSteps(0.05);
        TimeInterval typed = clock->now();
        runInSteps(c.blink.timeout + c.blink.period + 5);
        std::vector<Frame> blinks = framesSince(typed);
        EXPECT_EQ(blinks.size(), c.blinks);
        Rect caret = caretInWindow().insetBy(-1, -1);
        for (const Frame& frame : blinks) {
            EXPECT_LE(frame.time - typed, c.blink.timeout + c.blink.period);
            EXPECT_TRUE(caret.contains(frame.repainted.origin) && frame.repainted.maxX() <= caret.maxX() &&
                        frame.repainted.maxY() <= caret.maxY())
                << frame.repainted.minX() << " " << frame.repainted.minY() << " " << frame.repainted.width() << " "
                << frame.repainted.height();
        }
        // Two repaints a period: GTK's default period of 1.2 s makes 1.7 a second.
        if (!blinks.empty()) {
            double perSecond = double(blinks.size()) / (blinks.back().time - typed);
            EXPECT_NEAR(perSecond, 2 / c.blink.period, 0.1 * 2 / c.blink.period);
        }
        EXPECT_TRUE(field->caret().isLit());
        EXPECT_TRUE(caretShows());
        ASSERT_TRUE(field->resignFirstResponder());
        runInSteps(0.05);
    }
}

// Typing lights a dark caret at once and its blink starts afresh from then.
TEST_F(CaretTest, TypingLightsTheCaretAndRestartsItsBlink) {
    ASSERT_TRUE(driver->tap(*field)) << driver->problem();
    runInSteps(0.9);
    ASSERT_FALSE(field->caret().isLit()) << "dark from 0.8 s to 1.2 s";
    ASSERT_TRUE(driver->typeText("a"));
    EXPECT_TRUE(field->caret().isLit());
    TimeInterval typed = clock->now();
    runInSteps(0.7);
    EXPECT_TRUE(field->caret().isLit()) << "lit for 0.8 s from the typing";
    runInSteps(0.2);
    EXPECT_FALSE(field->caret().isLit());
    EXPECT_NEAR(framesSince(typed).back().time - typed, 0.8, 0.01);
}

// The editable text view has its caret at the text's end too, scrolled
// into view as the lines grow past its height.
TEST_F(CaretTest, ATextViewsCaretStaysInViewAsItsLinesGrow) {
    auto text = std::make_shared<TextView>(Rect{400, 100, 300, 100});
    window->addSubview(text);
    ASSERT_TRUE(driver->tap(*text)) << driver->problem();
    EXPECT_TRUE(text->caret().isLit());
    for (int line = 0; line < 8; ++line) ASSERT_TRUE(driver->typeText("a line of its own\n"));
    ASSERT_TRUE(driver->typeText("last"));
    Rect caret = text->caretRect();
    EXPECT_GT(caret.minY(), 100) << "below the first screenful";
    EXPECT_GT(caret.minX(), sizeWithFont("las", *Font::systemFontOfSize(17)).width);
    Rect visible = text->bounds();
    EXPECT_GE(caret.minY(), visible.minY());
    EXPECT_LE(caret.maxY(), visible.maxY());
    window->display();
    Rect shown = text->convertRectTo(caret, nullptr);
    Color middle = window->backingStore().surface().pixel(int(shown.midX()), int(shown.midY()));
    EXPECT_LT(middle.red, 0.3) << "drawn where it stands";
}

}  // namespace
}  // namespace hv
