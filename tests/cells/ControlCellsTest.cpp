/*
 * Shows slider, switch, choice, text and typed-input rows in a menu screen and checks what each
 * one displays, sends and stores. A test builds row dictionaries, has shownMenu put them on
 * screen, fetches the live cell with cellAt, and works its control inside sentBy, which hands back
 * the commands sent meanwhile. What a cell stored is then read from the screen's item, or made
 * visible by reloading the table so the row is drawn from that item again. The window, the fake
 * server and the touch driver come from the base fixture. Tests that touch by position lay the
 * window out first, since the points come from the views' frames.
 */
#include <gtest/gtest.h>

#include "Classes/cells/MenuCellRegistry.h"
#include "Classes/cells/SBCellInput.h"
#include "Classes/pickers/HVTimeInput.h"
#include "Classes/pickers/HVTimePicker.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/cells/SBCellSelection.h"
#include "Classes/cells/SBCellSlider.h"
#include "Classes/cells/SBCellSwitch.h"
#include "Classes/cells/SBCellVar.h"
#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/views/NPUIArtworkView.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/DatePicker.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/browse/MenuScreenTestSupport.h"

namespace hv {
namespace {

// The control rows in a server menu shown in a tab, the fake's player
// current: what they send is read back from the wire.
class ControlCellsTest : public MenuScreenTest {
protected:
    // The panel sits in the fixture's window, so it is taken out before it is released and before
    // the base class tears down. The two class states are reset when a test made a panel; other
    // tests skip this part.
    void TearDown() override {
        if (panel) {
            panel->view().removeFromSuperview();
            panel.reset();
            HVNowPlayingPad::resetClassStateForTesting();
            NowPlayingViewController::resetClassStateForTesting();
        }
        MenuScreenTest::TearDown();
    }
    // Asks the table for the cell of a row in section 0. The reference is to the cell shown at
    // this moment, so the tests call this again after reloadData instead of keeping an old one.
    template <class Cell>
    Cell& cellAt(BVMenu& screen, int row) {
        auto* cell = dynamic_cast<Cell*>(screen.tableView().cellForRowAtIndexPath({0, row}));
        EXPECT_TRUE(cell) << "row " << row;
        return *cell;
    }
    // The command words go out first and each param follows as "name:value". With params {"value":
    // 5} the wire carries mixer, bass, value:5.
    static Value doAction(const Value& params) {
        return item({{"player", 0}, {"cmd", words({"mixer", "bass"})}, {"params", params}});
    }
    // The default 37.8 is a fraction on purpose, so that truncating, rounding and keeping the
    // whole value give different results. An empty Value leaves its key out of the row altogether,
    // which is how the cases without a start value or without actions are made.
    static Value slider(const Value& action, const Value& initial = Value(37.8)) {
        Value row = item({{"text", "Bass"}, {"slider", 1}, {"min", 0}, {"max", 100}});
        if (initial) row.setObject(initial, "initial");
        if (action) row.setObject(item({{"do", action}}), "actions");
        return row;
    }
    // The now-playing panel in the menu column's place, as the program shows it.
    HVNowPlayingPad& shownPanel() {
        // The member keeps the panel alive for the rest of the test and tells TearDown that there
        // is one to remove.
        panel = std::make_shared<HVNowPlayingPad>();
        panel->view().setFrame({0, 300, 240, 430});
        window->addSubview(panel->viewPointer());
        return *panel;
    }
    // Where the slider shows the value, in the window.
    static Point pointOf(Slider& slider, double value) {
        // The position is worked out from the slider's bounds, so this is right once the window
        // has been laid out. The null target view asks for window coordinates, which the window's
        // touch calls take.
        return slider.convertPointTo({slider.positionOfValue(value), slider.bounds().midY()}, nullptr);
    }

    // Null unless a test called shownPanel.
    std::shared_ptr<HVNowPlayingPad> panel;

    // The slider let go at the value, as a finger lifted inside it.
    std::vector<Value> released(SBCellSlider& cell, double value) {
        // Setting the value by itself sends nothing; the touch-up event is what makes the cell
        // send. Both steps stand inside sentBy so that the returned list covers the whole gesture.
        return sentBy([&] {
            cell.slider().setValue(value);
            cell.slider().sendActionsForControlEvents(TouchUpInside);
        });
    }
};

TEST_F(ControlCellsTest, ASliderSendsItsTruncatedValueUnderItsValtagOncePerGestureAndRedrawsThere) {
    // The "valtag" param is not sent itself: its content, "value", becomes the name under which
    // the slider's number goes out, after the other params.
    Value row = slider(doAction(item({{"valtag", "value"}, {"extra", "1"}})));
    auto screen = shownMenu(words({row}));
    auto& cell = cellAt<SBCellSlider>(*screen, 0);
    EXPECT_DOUBLE_EQ(cell.slider().value(), 37.8);
    EXPECT_TRUE(cell.isSlider());

    // Moving without lifting the finger inside sends nothing.
    EXPECT_TRUE(sentBy([&] {
                    cell.slider().setValue(50);
                    cell.slider().sendActionsForControlEvents(TouchDragInside | TouchUpOutside);
                }).empty());
    std::vector<Value> sent = released(cell, 64.6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], words({"mixer", "bass", "extra:1", "value:64"}));

    // The reload draws the row from its item, so 64.6 here proves that the release stored the
    // value; otherwise the slider would be back at 37.8. The same 64.6 is truncated to 64 on the
    // wire, kept whole in the item and rounded to 65 in the spoken label.
    screen->tableView().reloadData();
    EXPECT_DOUBLE_EQ(cellAt<SBCellSlider>(*screen, 0).slider().value(), 64.6);
    EXPECT_EQ(cellAt<SBCellSlider>(*screen, 0).accessibilityLabel(), "Bass. 65");
}

// While a finger moves it, the row's slider shows its value where the
// panel's own sliders do; the value goes out once, as the finger lifts.
TEST_F(ControlCellsTest, AMovingSliderShowsItsValueInThePanelsLevelDisplayAndSendsOnRelease) {
    HVNowPlayingPad& nowPlaying = shownPanel();
    ASSERT_TRUE(nowPlaying.levelView() && nowPlaying.levelText());
    View& display = *nowPlaying.levelView();
    auto screen = shownMenu(words({slider(doAction(item({{"valtag", "value"}})))}));
    auto& cell = cellAt<SBCellSlider>(*screen, 0);
    // Without a layout the slider's frame, and so the touch points taken from it, would not be
    // settled.
    window->layoutIfNeeded();
    Slider& moved = cell.slider();
    std::vector<Value> sent = sentBy([&] {
        window->touchDown(1, pointOf(moved, 37.8));
        advance(0.2);
        window->touchMove(1, pointOf(moved, 64.6));
        // The finger's position is turned back into a value, which may differ a little from 64.6,
        // hence the tolerance here.
        EXPECT_NEAR(moved.value(), 64.6, 0.5);
        EXPECT_FALSE(display.isHidden());
        EXPECT_EQ(display.alpha(), 1);
        EXPECT_EQ(nowPlaying.levelText()->text(), "65 %");
        window->touchUp(1, pointOf(moved, 64.6));
    });
    // What the panel asks as it starts (its volume kind) is left out.
    std::erase_if(sent, [](const Value& command) { return command.objectAtIndex(0).stringValue() != "mixer"; });
    ASSERT_EQ(sent.size(), 1u);
    // The expected number is taken from the slider, not written as 64, because the touch may land
    // anywhere from 64.1 to 65.1 and truncation could then give 64 or 65.
    EXPECT_EQ(sent[0], words({"mixer", "bass", "value:" + std::to_string(int(moved.value()))}));
    advance(0.5);
    EXPECT_TRUE(display.isHidden());
}

// An action that cannot carry the value, or no player to take it, sends
// nothing: the slider stays where the finger left it, and the item keeps
// the value last sent, so a redraw shows that again.
TEST_F(ControlCellsTest, ASliderWhoseValueCannotGoOutSendsNothingAndKeepsItsPosition) {
    // The order matters. Before the reload the slider and its label show 80, where the finger left
    // them; after it the row is drawn from the item, which still holds 37.8 because nothing went
    // out.
    auto expectKeptThenRedrawn = [&](BVMenu& screen, const char* name) {
        EXPECT_DOUBLE_EQ(cellAt<SBCellSlider>(screen, 0).slider().value(), 80) << name;
        EXPECT_EQ(cellAt<SBCellSlider>(screen, 0).accessibilityLabel(), "Bass. 80") << name;
        screen.tableView().reloadData();
        EXPECT_DOUBLE_EQ(cellAt<SBCellSlider>(screen, 0).slider().value(), 37.8) << name;
    };
    struct Case {
        const char* name;
        Value action;
    };
    // Each case breaks the path to the value at another step: params that name no key for it,
    // params that are a string, a row with no actions, and a "do" that is a string instead of a
    // dictionary.
    for (const Case& c : {Case{"no valtag", doAction(item({{"other", "1"}}))}, Case{"no params", doAction(Value("x"))},
                          Case{"no do action", Value()}, Case{"do is no dictionary", Value("mixer")}}) {
        auto screen = shownMenu(words({slider(c.action)}));
        EXPECT_TRUE(released(cellAt<SBCellSlider>(*screen, 0), 80).empty()) << c.name;
        expectKeptThenRedrawn(*screen, c.name);
    }

    // This row is complete and would send, as the first slider test shows, so the missing player
    // is the one thing that can hold the value back.
    auto screen = shownMenu(words({slider(doAction(item({{"valtag", "value"}})))}));
    fake.playerModel().removePlayer(FakePlayer::kitchen().id);
    // Removing the player from the fake reaches the program on a later turn, so the test waits
    // until there is no current player before it touches the slider.
    ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() == nullptr; }));
    fake.clearRecords();
    auto& cell = cellAt<SBCellSlider>(*screen, 0);
    cell.slider().setValue(80);
    cell.slider().sendActionsForControlEvents(TouchUpInside);
    // The condition is never true: this just lets the run loop turn for 0.2 seconds, so that a
    // command sent by mistake would have time to reach the fake.
    runUntil([] { return false; }, 0.2);
    // The command words are the second entry of a request, and their first word names the command,
    // hence index 1 and then 0.
    for (const FakeBayeuxMessage& message : fake.cometdMessages())
        EXPECT_NE(message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0), Value("mixer"));
    expectKeptThenRedrawn(*screen, "no player");
}

TEST_F(ControlCellsTest, ASliderStartsAtItsInitialValueElseItsMinimumWhateverItsBounds) {
    struct Case {
        const char* name;
        Value row;
        double value;
    };
    Value noInitial = slider(Value(), Value());
    noInitial.setObject(12, "min");
    // The minimum wins over both the initial value and the maximum: with min 90, max 10 and
    // initial 5, the slider stands at 90.
    Value reversed = slider(Value(), Value(5));
    reversed.setObject(90, "min");
    reversed.setObject(10, "max");
    // The slider's fields may sit in an item nested in the row's own item_loop. This one has no
    // initial value, so it starts at its minimum, 3.
    Value inLoop = item({{"text", "Treble"}, {"item_loop", words({item({{"slider", 1}, {"min", 3}, {"max", 9}})})}});
    for (const Case& c : {Case{"no initial", noInitial, 12}, Case{"min above max", reversed, 90},
                          Case{"initial as text", slider(Value(), Value("41")), 41}, Case{"loop slider", inLoop, 3}}) {
        auto screen = shownMenu(words({c.row}));
        auto& cell = cellAt<SBCellSlider>(*screen, 0);
        EXPECT_DOUBLE_EQ(cell.slider().value(), c.value) << c.name;
    }
}

TEST_F(ControlCellsTest, ASwitchSendsItsOnOrOffActionAndKeepsTheStateInTheItem) {
    Value on = item({{"player", 0}, {"cmd", words({"alarm", "enableall"})}});
    // The row offers an "on" action and no "off", so one row serves for both the accepted and the
    // refused change.
    Value row = item({{"text", "Alarms"}, {"checkbox", 0}, {"actions", item({{"on", on}})}});
    auto screen = shownMenu(words({row}));
    auto& cell = cellAt<SBCellSwitch>(*screen, 0);
    EXPECT_FALSE(cell.theSwitch().isOn());

    std::vector<Value> sent = sentBy([&] {
        cell.theSwitch().setOn(true);
        cell.theSwitch().sendActionsForControlEvents(ValueChanged);
    });
    EXPECT_EQ(sent, std::vector<Value>{words({"alarm", "enableall"})});
    // The new state is written to the item as the number 1, the same form the row arrived in, so a
    // later drawing shows the switch on.
    EXPECT_EQ(screen->itemAt({0, 0})["checkbox"], Value(1));
    EXPECT_EQ(cell.accessibilityLabel(), "Alarms. On");

    // No "off" action: nothing is sent, the switch goes back, the item stays on.
    EXPECT_TRUE(sentBy([&] {
                    cell.theSwitch().setOn(false);
                    cell.theSwitch().sendActionsForControlEvents(ValueChanged);
                }).empty());
    EXPECT_TRUE(cell.theSwitch().isOn());
    EXPECT_EQ(screen->itemAt({0, 0})["checkbox"], Value(1));
}

TEST_F(ControlCellsTest, AChoiceRowShowsTheChoiceItsOneBasedIndexNames) {
    struct Case {
        Value index;
        Value choices;
        const char* shown;
    };
    Value five = words({"one", "two", "three", "four", "five"});
    // Index 3 of five names "three". An index of 0, one past the end such as 9, or one given as
    // text falls back to the first choice. A choice that is a number is shown as text, so 7 reads
    // "7", and a list that is empty, or is no list, shows nothing.
    for (const Case& c : {Case{3, five, "three"}, Case{0, five, "one"}, Case{1, five, "one"}, Case{9, five, "one"},
                          Case{"3", five, "one"}, Case{2, words({7, "b"}), "b"}, Case{1, words({7}), "7"},
                          Case{1, words({}), ""}, Case{1, Value("one"), ""}}) {
        Value row = item({{"text", "Repeat"}, {"selectedIndex", c.index}, {"choiceStrings", c.choices}});
        auto screen = shownMenu(words({row}));
        auto& cell = cellAt<SBCellSelection>(*screen, 0);
        EXPECT_EQ(cell.detailTextLabel()->text(), c.shown) << c.index.description();
    }
}

TEST_F(ControlCellsTest, TheCapturedChoicesAndTheirRowsCommands) {
    Value captured = capturedResult("jsonrpc-menu-direct.json")["item_loop"];
    // Tests using these captured rows rely on their positions: 0 is a choice, 2 the player's name,
    // 4 a switch and 5 an alarm time.
    auto screen = shownMenu(FakeMenus::controlItems(captured));
    EXPECT_EQ(cellAt<SBCellSelection>(*screen, 0).detailTextLabel()->text(), "Off");
    EXPECT_EQ(cellAt<SBCellSwitch>(*screen, 4).accessibilityLabel(), "Alarms. On");
    std::vector<Value> sent = sentBy([&] { select(*screen, 0); });
    // More commands may follow the row's own, so just the first is checked.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().objectAtIndex(0), Value("playlist"));
}

TEST_F(ControlCellsTest, TextRowsAreAsHighAsTheirTextAndLeaveNoArtworkBehind) {
    std::string tenThousandLines;
    for (int line = 0; line < 10000; ++line) tenThousandLines += "line\n";
    // The first row spells its key "textarea" and the third "TextArea". The height expected of the
    // third shows that the second spelling is read too.
    Value rows = words({item({{"textarea", "One short line."}}),
                        item({{"icon", "/music/2/cover.jpg"}, {"showBigArtwork", 1}}),
                        item({{"TextArea", tenThousandLines}})});
    auto screen = shownMenu(rows);
    auto height = [&](int row) {
        return MenuCellRegistry::cellHeightForItem("SBCellVar", screen->itemAt({0, row}), screen->menuList(), *screen);
    };
    EXPECT_EQ(height(0), 50);
    EXPECT_EQ(height(1), 310);
    EXPECT_GT(height(2), 1900);
    // Ten thousand lines do not make an endless row: the height stops at 1999 points with 10 more
    // around it.
    EXPECT_LE(height(2), 1999 + 10);

    auto cell = std::static_pointer_cast<SBCellVar>(SBCellVar::produceCell());
    cell->setFrame({0, 0, 400, 310});
    auto self = std::dynamic_pointer_cast<MenuCellScreen>(screen);
    // This pointer shares ownership of the screen but points at the screen's menu, so the menu's
    // owner stays alive as long as the list is held, and no second owner tries to delete the menu.
    std::shared_ptr<HVMenu> list(screen, screen->menuList());
    cell->drawItem(screen->itemAt({0, 1}), list, self);
    EXPECT_TRUE(cell->hasBigArtwork());
    EXPECT_NE(cell->currentArtworkString(), "");
    // The same cell is drawn again, as the table does when it reuses one. The artwork row has to
    // come first: then a flag, picture name or visible view left over from it would show up in the
    // text row.
    cell->drawItem(screen->itemAt({0, 0}), list, self);
    EXPECT_FALSE(cell->hasBigArtwork());
    EXPECT_EQ(cell->currentArtworkString(), "");
    EXPECT_TRUE(cell->artwork().isHidden());
    EXPECT_EQ(cell->text(), "One short line.");
    EXPECT_EQ(cell->accessibilityLabel(), "One short line.");
}

// A text row's large artwork, in the table: a finger held on it plays the
// row through the table's screen (a menu screen's is the row's context
// menu), and the row's own action is not sent; a tap selects the row, which
// sends that action.
TEST_F(ControlCellsTest, TheLargeArtworkPlaysItsRowWhenHeldAndSelectsItWhenTapped) {
    Value more = item({{"player", 0}, {"cmd", words({"contextmenu"})}, {"params", item({{"track_id", 23}})}});
    Value row = item({{"textarea", "Cover"}, {"icon", "/music/2/cover.jpg"}, {"showBigArtwork", 1},
                      {"actions", item({{"do", doAction(item({{"value", 5}}))}, {"more", more}})}});
    auto screen = shownMenu(words({row}));
    window->layoutIfNeeded();
    View& artwork = cellAt<SBCellVar>(*screen, 0).artwork();
    ASSERT_FALSE(artwork.isHidden());
    // Holding the artwork sends commands of its own to load the context menu, so the test looks
    // for the row's "mixer" command instead of expecting silence.
    auto sendsTheRowsAction = [](const std::vector<Value>& sent) {
        return std::any_of(sent.begin(), sent.end(),
                           [](const Value& command) { return command.objectAtIndex(0) == Value("mixer"); });
    };

    EXPECT_FALSE(sendsTheRowsAction(sentBy([&] { ASSERT_TRUE(driver->longPress(artwork)) << driver->problem(); })));
    auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
    ASSERT_TRUE(menu);
    // Track 23 comes from the row's "more" action, which shows that the menu was opened for this
    // row.
    EXPECT_EQ(menu->cmd()["params"]["track_id"], Value(23));
    // The popover is closed and its dismissal reported by hand, so the tap below meets the table
    // and not the menu. It also lets the last check tell whether the tap opened a menu of its own.
    screen->contextMenuPopover()->dismissPopoverAnimated(false);
    screen->contextMenuPopover()->tellDidDismiss();
    advance(0.5);

    std::vector<Value> sent = sentBy([&] { ASSERT_TRUE(driver->tap(artwork)) << driver->problem(); });
    EXPECT_EQ(sent, std::vector<Value>{words({"mixer", "bass", "value:5"})});
    EXPECT_FALSE(popoverScreen(*screen));
}

// A cover twice as wide as high keeps its proportions in the square the
// row gives its artwork: drawn as wide as the square, half as high, in its
// middle.
TEST_F(ControlCellsTest, ANonSquareLargeArtworkIsFittedNotStretched) {
    auto screen = shownMenu(words({item({{"icon", "/music/2/cover.jpg"}, {"showBigArtwork", 1}})}));
    auto cell = std::static_pointer_cast<SBCellVar>(SBCellVar::produceCell());
    cell->setFrame({0, 0, 400, 310});
    std::shared_ptr<HVMenu> list(screen, screen->menuList());
    cell->drawItem(screen->itemAt({0, 0}), list, std::dynamic_pointer_cast<MenuCellScreen>(screen));
    // Four bytes a pixel, opaque red, 200 wide and 100 high.
    std::vector<uint8_t> red;
    for (int pixel = 0; pixel < 200 * 100; ++pixel) red.insert(red.end(), {255, 0, 0, 255});
    cell->setImage(std::make_shared<Image>(200, 100, std::move(red)));
    ASSERT_EQ(cell->artwork().frame(), (Rect{10, 10, 300, 300}));

    auto drawn = ViewRenderer::renderToImage(*cell);
    auto isRed = [&](int x, int y) {
        Color c = drawn->pixel(x, y);
        return c.red > 0.9 && c.green < 0.1 && c.blue < 0.1;
    };
    // The square's middle column and row, in the cell: the picture goes
    // into the rectangle 10 points below the artwork's top.
    std::vector<int> rows, columns;
    for (int y = 0; y < 310; ++y)
        if (isRed(160, y)) rows.push_back(y);
    for (int x = 0; x < 400; ++x)
        if (isRed(x, 170)) columns.push_back(x);
    ASSERT_FALSE(rows.empty());
    ASSERT_FALSE(columns.empty());
    // Fitting 200 by 100 into 300 by 300 scales by 1.5 to 300 by 150, which leaves 75 points free
    // above and below. The red therefore runs from row 10 + 10 + 75 = 95 to row 244, and across
    // the full width from column 10 to 309. A stretched picture would leave no free rows.
    EXPECT_EQ(rows.front(), 10 + 10 + 75);
    EXPECT_EQ(rows.back(), 10 + 10 + 75 + 149);
    EXPECT_EQ(columns.front(), 10);
    EXPECT_EQ(columns.back(), 309);
}

// ---- typed input

TEST_F(ControlCellsTest, AnInputRowKeepsWhatIsTypedAndSendKeySendsItWithTheRowsAction) {
    Value captured = capturedResult("jsonrpc-menu-direct.json")["item_loop"];
    auto screen = shownMenu(FakeMenus::controlItems(captured));
    auto& cell = cellAt<SBCellInput>(*screen, 2);
    HVTimeInput& field = cell.textField();
    EXPECT_EQ(field.text(), "Kitchen");
    EXPECT_FALSE(field.isTimePicker());
    EXPECT_EQ(field.traits().returnKeyType, ReturnKeyType::Send);
    EXPECT_EQ(cell.accessibilityLabel(), "Squeezebox Name. Kitchen");

    std::vector<Value> sent = sentBy([&] {
        ASSERT_TRUE(field.becomeFirstResponder());
        field.setText("Den");
        // A line break typed into the field stands for the Send key: it stores the text, sends it
        // and ends the editing.
        field.insertText("\n");
    });
    EXPECT_EQ(screen->itemAt({0, 2})["input"]["initialText"], Value("Den"));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().objectAtIndex(1), Value("Den"));
    // The command leaving the program is not enough; the wait ends when the fake server has really
    // renamed its player.
    EXPECT_TRUE(fake.waitFor([&] { return fake.playerModel().player(FakePlayer::kitchen().id)->name == "Den"; }));
    EXPECT_FALSE(field.isEditing());
}

// Escape leaves the row as it was: the field shows the name again, the item
// keeps it for the next drawing, and nothing is sent.
TEST_F(ControlCellsTest, EscapeInAnInputRowKeepsItsValueAndSendsNothing) {
    Value captured = capturedResult("jsonrpc-menu-direct.json")["item_loop"];
    auto screen = shownMenu(FakeMenus::controlItems(captured));
    HVTimeInput& field = cellAt<SBCellInput>(*screen, 2).textField();
    std::vector<Value> sent = sentBy([&] {
        ASSERT_TRUE(field.becomeFirstResponder());
        // The text goes in through the window as typing, so there is an unfinished edit for Escape
        // to undo.
        window->typeText(" X2");
        window->typeEscape();
    });
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(field.text(), "Kitchen");
    EXPECT_EQ(screen->itemAt({0, 2})["input"]["initialText"], Value("Kitchen"));
    EXPECT_TRUE(sent.empty()) << sent.front().description();
}

// The field and its title fit the row whatever width the row had when it
// was drawn: the text inset inside the field, its clear button inside the
// row.
TEST_F(ControlCellsTest, AnInputRowsTitleAndFieldFitTheRow) {
    Value captured = capturedResult("jsonrpc-menu-direct.json")["item_loop"];
    auto screen = shownMenu(FakeMenus::controlItems(captured));
    window->layoutIfNeeded();
    auto& cell = cellAt<SBCellInput>(*screen, 2);
    View& row = cell.contentView();
    // The three rectangles belong to different views, so each is converted to the row's content
    // view before they are compared.
    const Rect field = cell.textField().convertRectTo(cell.textField().bounds(), &row);
    const Rect clear = cell.textField().convertRectTo(cell.textField().clearButtonRect(), &row);
    const Rect title = cell.titleLabel().convertRectTo(cell.titleLabel().bounds(), &row);
    // The later checks compare with the row's own width, so this makes sure first that the row is
    // of a real size.
    ASSERT_GT(row.bounds().width(), 300);
    for (const Rect& part : {field, clear, title}) {
        EXPECT_GT(part.width(), 0);
        EXPECT_GT(part.minX(), row.bounds().minX());
        EXPECT_LT(part.maxX(), row.bounds().maxX());
        EXPECT_GE(part.minY(), row.bounds().minY());
        EXPECT_LE(part.maxY(), row.bounds().maxY());
    }
    EXPECT_EQ(field.minX(), title.minX());
    EXPECT_GT(title.width(), row.bounds().width() / 2);
    EXPECT_GT(field.width(), row.bounds().width() / 2);
}

TEST_F(ControlCellsTest, ATimeInputShowsItsSecondsAsATimeAndStoresOnlyWhatReadsAsOne) {
    Value row = item({{"text", "Alarm Time"}, {"input", item({{"initialText", 3600}, {"_inputStyle", "time"}})}});
    auto screen = shownMenu(words({row}));
    auto& cell = cellAt<SBCellInput>(*screen, 0);
    HVTimeInput& field = cell.textField();
    EXPECT_TRUE(field.isTimePicker());
    // The expected text comes from the formatter, so the test does not depend on how a time is
    // written; the next check asks merely for a 1 somewhere in it.
    EXPECT_EQ(field.text(), HVTimeFormatter::stringFromSeconds(3600));
    EXPECT_NE(field.text().find('1'), std::string::npos);
    EXPECT_EQ(field.placeholder(), HVTimeFormatter::stringFromSeconds(0));

    // Puts the text in, has the cell process it without any key press, and returns what the item
    // holds afterwards.
    auto type = [&](const std::string& text) {
        field.setText(text);
        cell.processEntry(field);
        return screen->itemAt({0, 0})["input"]["initialText"];
    };
    EXPECT_EQ(type(HVTimeFormatter::stringFromSeconds(19 * 3600 + 30 * 60)), Value(19 * 3600 + 30 * 60));
    // Text that cannot be read as a time leaves the 70200 seconds (19:30) stored just before, and
    // an empty field does the same instead of storing 0.
    EXPECT_EQ(type("half past nine"), Value(19 * 3600 + 30 * 60));
    EXPECT_EQ(type(""), Value(19 * 3600 + 30 * 60));
}

// An alarm's time as the server sends it, a number of seconds: Done on the
// time picker sends the row's action with the time picked, in seconds,
// under the action's name for it.
TEST_F(ControlCellsTest, DoneOnAnAlarmsTimePickerSendsThePickedSecondsWithTheRowsAction) {
    Value captured = capturedResult("jsonrpc-menu-direct.json")["item_loop"];
    auto screen = shownMenu(FakeMenus::controlItems(captured));
    window->layoutIfNeeded();
    HVTimeInput& field = cellAt<SBCellInput>(*screen, 5).textField();
    ASSERT_TRUE(field.isTimePicker());
    // The tap starts the editing, and the picker is looked up after it.
    ASSERT_TRUE(driver->tap(field)) << driver->problem();
    ASSERT_TRUE(field.picker());
    PickerView& wheels = field.picker()->picker().wheels();
    ASSERT_TRUE(driver->pick(wheels, "08")) << driver->problem();
    ASSERT_TRUE(driver->pick(wheels, "30")) << driver->problem();
    std::vector<Value> sent = sentBy([&] { field.picker()->doDone(); });
    // The wheels stand at 08 and 30, so the time is 8 * 3600 + 30 * 60 = 30600 seconds. The same
    // number goes to the server and into the item.
    EXPECT_EQ(sent, std::vector<Value>{words({"alarm", "update", "id:1", "time:30600", "useContextMenu:1",
                                              "userInterfaceIdiom:Hovra"})});
    EXPECT_EQ(screen->itemAt({0, 5})["input"]["initialText"], Value(30600));
}

TEST_F(ControlCellsTest, TheInputsKeyboardFollowsItsKindAndAnInputThatIsNoDictionaryStoresNothing) {
    struct Case {
        Value input;
        KeyboardType keyboard;
        bool secure;
        const char* placeholder;
    };
    // The password kind hides the text but keeps the default keyboard, and the "ip" style changes
    // nothing but the placeholder. An input that is a plain string still gives a usable field with
    // the default settings.
    for (const Case& c : {Case{item({{"_kbType", "password"}}), KeyboardType::Default, true, "..."},
                          Case{item({{"_kbType", "email"}}), KeyboardType::EmailAddress, false, "..."},
                          Case{item({{"inputStyle", "ip"}}), KeyboardType::Default, false, "00.00.00.00"},
                          Case{Value("no dictionary"), KeyboardType::Default, false, "..."}}) {
        auto screen = shownMenu(words({item({{"text", "Entry"}, {"input", c.input}})}));
        auto& cell = cellAt<SBCellInput>(*screen, 0);
        HVTimeInput& field = cell.textField();
        EXPECT_EQ(field.traits().keyboardType, c.keyboard) << c.input.description();
        EXPECT_EQ(field.traits().autocapitalizationType, TextAutocapitalizationType::None);
        EXPECT_EQ(field.isSecureTextEntry(), c.secure) << c.input.description();
        EXPECT_EQ(field.placeholder(), c.placeholder);
        field.setText("typed");
        cell.processEntry(field);
        // A typed text is stored inside the input dictionary. When the input is a string there is
        // no place for it, and looking up "initialText" gives an empty Value.
        EXPECT_EQ(screen->itemAt({0, 0})["input"]["initialText"], c.input.isDictionary() ? Value("typed") : Value());
    }
}

}  // namespace
}  // namespace hv
