// The players page's player rows and their controls, what it observes,
// selection and long presses, party mode, the help overlay and the popover
// size, with the commands read back from the fake server's wire.

#include <algorithm>

#include "Classes/nowplaying/MPAVSelectPlayers.h"
#include "Classes/nowplaying/MPAVSelectServer.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NPUISmallMPVolumeSlider.h"
#include "Classes/nowplaying/NPUISmallVolumeSlider.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationItem.h"
#include "tests/nowplaying/MultiPlayerTestSupport.h"

namespace hv {
namespace {

// Builds players on the fixture's fake server, opens the page, then changes the model or touches a
// row and compares the cells, the current player, the screens asked for and the commands sent.
// Players made after the page is open need reloadPlayers() and settle() before their rows are
// looked up. Rows are found by a label that carries the name and whether the player is current, so
// a row has to be looked up again under its new label once the current player changes. Tests that
// read commands call forgetSent() just before the action, which keeps setup traffic out of the
// comparison.
class NPUIMultiPlayerRowsTest : public MultiPlayerTest {
protected:
    // Kitchen (current) and Study, each alone in its group.
    void kitchenAndStudy() {
        // Both players exist and Kitchen is current before the page opens, so the first load
        // already shows them. A test that adds players or groups afterwards reloads the page
        // itself.
        kitchen = player(1, "Kitchen");
        study = player(2, "Study");
        makeCurrent(kitchen);
        openPage();
    }
    NPUISmallVolumeSlider* slider(TableViewCell* cell) { return tagged<NPUISmallVolumeSlider>(cell, MPBase::kSliderTag); }
    // Images are compared by address, not by pixels, so a match means both sides ended at the same
    // loaded Image. A null drawable gives null instead of being dereferenced.
    static const Image* imageOf(const std::shared_ptr<DrawableImage>& image) {
        return image ? image->image().get() : nullptr;
    }
    static const Image* named(const std::string& name) { return imageOf(DrawableImage::imageNamed(name)); }
    // The name has to resolve, because the loaded image is dereferenced here before imageOf() can
    // check it.
    static const Image* rowImage(const std::string& name) {
        return imageOf(DrawableImage::imageNamed(name)->stretchableImage(150, 30));
    }
    // Counts whole commands that are exactly equal; a command with another step or suffix does not
    // count. The cast to int lets the result be compared with plain numbers.
    int count(const std::vector<std::string>& words, const std::string& command) {
        return int(std::count(words.begin(), words.end(), command));
    }

    // Plain pointers that this fixture does not own. They stay null until kitchenAndStudy() or the
    // test itself assigns them, and some tests set only kitchen.
    HVPlayer* kitchen = nullptr;
    HVPlayer* study = nullptr;
};

// ---- player rows

TEST_F(NPUIMultiPlayerRowsTest, APlayerRowShowsItsVolumeControlPowerImagesAndWhetherItIsCurrent) {
    // One combination of the player's volume abilities and which of the row's two volume controls
    // it leads to.
    struct Case {
        int volFeatures;
        bool digital;
        bool sliderShown;
        bool sliderEnabled;
        bool stepsShown;
    };
    kitchenAndStudy();
    // Feature value 8 with digital volume gives a working slider, 1 gives the step buttons in its
    // place, and 0 without digital volume keeps the slider visible but disabled.
    const Case cases[] = {{8, true, true, true, false}, {1, true, false, false, true}, {0, false, true, false, false}};
    for (const Case& c : cases) {
        study->setVolFeatures(c.volFeatures);
        study->setDigitalVolumeControl(c.digital);
        page().reloadPlayers();
        settle();
        // Looked up afresh for each case, since the reload may have given the player another cell.
        // The local name hides the fixture's row(), hence the this->.
        TableViewCell* row = this->row("Study. Player");
        ASSERT_TRUE(slider(row));
        EXPECT_EQ(!slider(row)->isHidden(), c.sliderShown) << "level " << study->volumeFeatureLevel();
        EXPECT_EQ(slider(row)->isEnabled(), c.sliderEnabled) << "level " << study->volumeFeatureLevel();
        EXPECT_EQ(!row->viewWithTag(MPBase::kStepsTag)->isHidden(), c.stepsShown) << "level " << study->volumeFeatureLevel();
    }

    // A model with its own "On" image and none for "Off".
    study->setModel("Net");
    page().reloadPlayers();
    settle();
    // The button's states are read directly by mode, so both images are checked whatever the
    // player's power is. For the model "Net" the "on" state finds NetOn.png, while "off" falls
    // back to defaultOff.png.
    auto* power = tagged<NPUIMultiStateButton>(row("Study. Player"), MPBase::kPowerTag);
    ASSERT_TRUE(power);
    EXPECT_EQ(imageOf(power->findState(Value("on"))->image), named("NetOn.png"));
    EXPECT_EQ(imageOf(power->findState(Value("off"))->image), named("defaultOff.png"));

    // The current player's row has no hint, because a double tap has nothing left to activate
    // there; the other row keeps its hint and the inactive background.
    TableViewCell* current = row("Kitchen. Current player:");
    EXPECT_EQ(current->accessibilityHint(), "");
    EXPECT_EQ(row("Study. Player")->accessibilityHint(), "Double tap to activate");
    EXPECT_EQ(imageOf(tagged<ImageView>(current, MPBase::kBackgroundTag)->image()), rowImage("player_aktiv_01.png"));
    EXPECT_EQ(imageOf(tagged<ImageView>(row("Study. Player"), MPBase::kBackgroundTag)->image()),
              rowImage("MPEplayer_inaktiv.png"));
}

// Follows the one shared system volume view through two situations: the local player is first a
// bystander beside Kitchen, then the current player. The same gesture on the same view must leave
// the panel's volume notice alone in the first and block it in the second.
TEST_F(NPUIMultiPlayerRowsTest, TheLocalPlayersRowHoldsTheOneSystemVolumeViewThatBlocksThePanelWhenItFollows) {
    HVPlayer* local = localPlayer("This Computer");
    kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    openPage();
    TableViewCell* row = this->row("This Computer. Player");
    NPUISmallMPVolumeSlider* shared = MPBase::sharedVolumeView();
    ASSERT_TRUE(shared);
    // The shared view must sit directly in this row's content view, while Kitchen's row still has
    // its own slider.
    EXPECT_EQ(shared->superview(), &row->contentView());
    EXPECT_TRUE(slider(row)->isHidden()) << "the system volume takes the slider's place";
    EXPECT_TRUE(this->row("Kitchen. Current player:")->contentView().viewWithTag(MPBase::kSliderTag));

    // Not what the panel follows: the panel's volume notice stays unblocked.
    NowPlayingViewController::endBlockVolumeUpdates();
    // The value is set as a share of the slider's maximum, so 0.3 has to arrive as volume 30
    // whatever range the slider uses.
    shared->slider().setValue(shared->slider().maximumValue() * 0.3);
    shared->slider().sendActionsForControlEvents(ValueChanged);
    EXPECT_EQ(NowPlayingViewController::blockVolumeUpdates(), 0);
    advance(0.1);
    EXPECT_EQ(sent(local, "mixer"), std::vector<std::string>{"mixer volume 30 hovra:1"});

    // From here the panel follows the local player, which is the one thing that differs from the
    // first half.
    makeCurrent(local);
    settle();
    EXPECT_EQ(MPBase::sharedVolumeView(), shared) << "one view for the run";
    forgetSent();
    shared->slider().setValue(shared->slider().maximumValue() * 0.6);
    shared->slider().sendActionsForControlEvents(ValueChanged);
    // The counter was 0 after the first gesture, so the 1 comes from this one.
    EXPECT_EQ(NowPlayingViewController::blockVolumeUpdates(), 1);
}

// ---- observation

TEST_F(NPUIMultiPlayerRowsTest, AKeyChangeRedrawsOnlyTheRowsOfThatPlayerOnTheCurrentServer) {
    // With Study and Bath grouped, section 0 runs spacer, title, Kitchen in rows 0 to 2 and
    // spacer, title, Study, Bath in rows 3 to 6. That is why the titles are at rows 1 and 4.
    HVPlayer* bath = player(3, "Bath");
    kitchen = player(1, "Kitchen");
    study = player(2, "Study");
    groupOf({study, bath});
    auto b = otherServer();
    HVPlayer* garden = player(10, "Garden", b.get());
    makeCurrent(kitchen);
    openPage();
    // Markers no redraw of those rows would leave.
    slider(row("Study. Player"))->setValue(7);
    row("Garden. Player")->textLabel().setText("marker");
    // Both title rows are marked, so the later track change can show that it redraws the title of
    // the other group too.
    for (int titleRow : {1, 4}) table().cellForRowAtIndexPath({0, titleRow})->textLabel().setText("marker");

    // Kitchen's changes must reach its own row at once, with no reload or settle in between, while
    // Garden has the same kind of change on a server that is not current.
    kitchen->setVolume(80);
    kitchen->setSleep(600);
    garden->setName("Greenhouse");
    garden->setVolume(10);
    EXPECT_EQ(slider(row("Kitchen. Current player:"))->value(), 80);
    EXPECT_FALSE(row("Kitchen. Current player:")->viewWithTag(MPBase::kSleepTag)->isHidden());
    // 7 was put into the slider behind the model's back, so finding it again proves that Kitchen's
    // changes did not redraw Study's row.
    EXPECT_EQ(slider(row("Study. Player"))->value(), 7);
    EXPECT_EQ(row("Garden. Player")->textLabel().text(), "marker") << "another server's player changes nothing";

    // The track belongs to Study, the master of the second group. Row 1 loses its marker and shows
    // just the three trailing spaces, as Kitchen has no track; row 4 shows the title followed by
    // the same spaces.
    study->setCurrentTrack(Value::dictionary({{"title", "Sine"}}));
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 1})->textLabel().text(), "   ") << "every title row is redrawn";
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 4})->textLabel().text(), "Sine   ");

    // Bath is not the master of its group, yet its own row must follow its power.
    bath->setPower(SwitchOff);
    auto* power = tagged<NPUIMultiStateButton>(row("Bath. Player"), MPBase::kPowerTag);
    EXPECT_EQ(power->mode(), Value("off"));
    EXPECT_FALSE(power->isSelected());
}

// ---- controls

TEST_F(NPUIMultiPlayerRowsTest, PowerVolumeAndStepsSendWhatTheRowShows) {
    kitchenAndStudy();
    struct PowerCase {
        int power;
        std::string command;
    };
    // A tap asks for the opposite of what the row shows: a player that is on gets "power 0", one
    // that is off gets "power 1".
    for (PowerCase c : {PowerCase{SwitchOn, "power 0"}, PowerCase{SwitchOff, "power 1"}}) {
        study->setPower(c.power);
        forgetSent();
        ASSERT_TRUE(driver->tap(*tagged<Control>(row("Study. Player"), MPBase::kPowerTag))) << driver->problem();
        EXPECT_EQ(sent(study, "power"), std::vector<std::string>{c.command});
    }

    NPUISmallVolumeSlider* volume = slider(row("Study. Player"));
    forgetSent();
    // The value is set in code and the event sent by hand. 40.6 is rounded to 41 both in the
    // command and in the player's volume.
    volume->setValue(40.6);
    volume->sendActionsForControlEvents(ValueChanged);
    EXPECT_EQ(sent(study, "mixer"), std::vector<std::string>{"mixer volume 41 hovra:1"});
    EXPECT_EQ(study->volume(), 41) << "the slider's value is rounded";
    // 3 is put in the slider without a ValueChanged, so the player still has 41, and the cancelled
    // touch has to bring the slider back to that.
    volume->setValue(3);
    volume->sendActionsForControlEvents(TouchCancel);
    EXPECT_EQ(volume->value(), 41) << "a cancelled touch restores the player's volume";

    // Feature value 1 swaps the slider for the step buttons, so the row must be reloaded before
    // the louder button can be pressed.
    study->setVolFeatures(1);
    page().reloadPlayers();
    settle();
    forgetSent();
    auto* louder = tagged<Control>(row("Study. Player"), MPBase::kLouderTag);
    ASSERT_TRUE(driver->press(*louder)) << driver->problem();
    // The button is held for one second and repeats its step meanwhile. The second after the
    // release is there to catch steps that would go on without a finger.
    advance(1.0);
    driver->release();
    advance(1.0);
    int steps = count(sent(study, "mixer"), "mixer volume +5 hovra:1");
    // A range, not an exact count, so the test does not hang on the precise moment of the first
    // and last repeat.
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 7);
}

// A finger that goes up from a row's volume slider, as one does to scroll
// the popover's list, scrolls it: the volume, the slider and the server
// are left alone, whether it went down on the thumb or beside it, and
// however it wavered sideways on the way.
TEST_F(NPUIMultiPlayerRowsTest, ADragUpFromAVolumeSliderScrollsThePopoverAndLeavesTheVolume) {
    kitchenAndStudy();
    // Seven more players make nine. A player alone in its group takes 90 points (spacer 2, title
    // 24, row 64), so the rows need 810 points and overflow the popover.
    for (int n = 3; n <= 9; ++n) player(n, "Room " + std::to_string(n));
    page().reloadPlayers();
    settle();
    // Checked first because a list without room to move would leave the offset at 0 for a reason
    // that has nothing to do with the slider. The drag covers 80 points, so 100 is enough.
    ASSERT_GT(table().contentSize().height, table().bounds().height() + 100) << "the list must scroll";
    struct Case {
        const char* name;
        double from;  // the value where the finger goes down
        double waver;
    };
    // The slider stands at 50, so a finger placed at 50 lands on the thumb and one placed at 15
    // well to its left. The sideways waver is 20 points, right in one case and left in the other.
    for (Case c : {Case{"on the thumb", 50, 20}, Case{"beside the thumb", 15, -20}}) {
        SCOPED_TRACE(c.name);
        // The first drag leaves the list scrolled, so each case starts again from the top.
        table().setContentOffset({0, 0});
        settle();
        forgetSent();
        NPUISmallVolumeSlider* volume = slider(row("Study. Player"));
        ASSERT_TRUE(volume);
        // The starting point is worked out from the slider's own value positions, so it stays on
        // the thumb if the slider's width changes.
        Point start = volume->convertPointTo({volume->positionOfValue(c.from), volume->bounds().midY()}, nullptr);
        ASSERT_TRUE(driver->drag(start, {c.waver, -80})) << driver->problem();
        settle();
        // More than 50 of the 80 points dragged must show up as scrolling.
        EXPECT_GT(table().contentOffset().y, 50);
        EXPECT_EQ(volume->value(), 50);
        EXPECT_EQ(study->volume(), 50);
        EXPECT_TRUE(sent(study, "mixer").empty());
    }
}

// The double tap is covered in two parts: the slider must have such an action, and doMute() is
// then called directly with the slider as its sender.
TEST_F(NPUIMultiPlayerRowsTest, ADoubleTapOnTheSliderMutesByThePanelsRule) {
    struct Case {
        int mute;
        bool serverCanMute;
        std::string command;
    };
    kitchenAndStudy();
    NPUISmallVolumeSlider* volume = slider(row("Study. Player"));
    EXPECT_TRUE(volume->hasDoubleTapAction());
    // A muted player is unmuted. One that is not muted gets "muting 1" only if its server can
    // mute; without that the command is "muting 0" again.
    const Case cases[] = {
        {SwitchOn, false, "mixer muting 0"},
        {SwitchOff, false, "mixer muting 0"},
        {SwitchOff, true, "mixer muting 1"},
    };
    for (const Case& c : cases) {
        study->setMute(c.mute);
        // The ability is switched on and not off again within the loop, so the case that needs it
        // has to stay last.
        if (c.serverCanMute) server->setCanContextMenu(true);
        forgetSent();
        page().doMute(*volume);
        EXPECT_EQ(sent(study, "mixer"), std::vector<std::string>{c.command});
        // The slider's own mute state must match what was just sent, not what the player had
        // before.
        EXPECT_EQ(volume->muteState(), c.command == "mixer muting 1" ? SwitchOn : SwitchOff);
    }
}

// ---- selection

TEST_F(NPUIMultiPlayerRowsTest, ATapMakesTheRowsPlayerCurrentAndRowsWithoutAPlayerDoNothing) {
    // Bath exists before the page opens but joins Study's group afterwards, so the reload is
    // needed for the rows to take the grouped order that the indices below rely on.
    HVPlayer* bath = player(3, "Bath");
    kitchenAndStudy();
    groupOf({study, bath});
    page().reloadPlayers();
    settle();

    ASSERT_TRUE(driver->tap(*row("Bath. Player"))) << driver->problem();
    settle();
    EXPECT_EQ(HVPlayer::currentPlayer(), bath);
    EXPECT_TRUE(driver->findByText("Bath")) << "the panel follows";
    // Kitchen is now found under the label of a player that is not current, which shows that the
    // old row was updated as well as the new one.
    TableViewCell* old = row("Kitchen. Player");
    ASSERT_TRUE(old) << "the old row lost its highlight";
    EXPECT_EQ(imageOf(tagged<ImageView>(old, MPBase::kBackgroundTag)->image()), rowImage("MPEplayer_inaktiv.png"));

    // Row 4 is the title of the Study and Bath group. Bath is current at this point, so the change
    // to Study comes from this call.
    page().didSelectRowAtIndexPath(table(), {0, 4});
    EXPECT_EQ(HVPlayer::currentPlayer(), study) << "a title row gives the master";

    // Spacers and the closing row, tapped or long pressed.
    int closing = table().numberOfRowsInSection(0) - 1;
    // Rows 0 and 3 are the spacers before the two groups, and the closing row is the section's
    // last. Study must remain current after both calls on each path.
    for (IndexPath path : {IndexPath{0, 0}, IndexPath{0, 3}, IndexPath{0, closing}}) {
        page().didSelectRowAtIndexPath(table(), path);
        page().directPlayWithIndexPath(path);
        EXPECT_EQ(HVPlayer::currentPlayer(), study) << path[1];
    }
}

TEST_F(NPUIMultiPlayerRowsTest, ALongPressOpensTheCurrentPlayersSettingsAndElsewhereActsAsATap) {
    kitchenAndStudy();
    // Study is not current yet, so the long press selects it and must not ask for a screen.
    ASSERT_TRUE(driver->longPress(*row("Study. Player"))) << driver->problem();
    settle();
    EXPECT_EQ(HVPlayer::currentPlayer(), study);
    EXPECT_TRUE(screens.asked.empty());

    // The same row again, now under its new label: as Study has become current, the long press
    // asks for its settings.
    ASSERT_TRUE(driver->longPress(*row("Study. Current player:"))) << driver->problem();
    settle();
    EXPECT_EQ(screens.asked, std::vector<std::string>{"menu:Study/settingsPlayer"});
    EXPECT_EQ(wrapper()->topViewController(), screens.last.get());
    // The page's title takes the name of the player whose settings were opened.
    EXPECT_EQ(page().universalPageTitle(), std::optional<std::string>("Study"));
}

TEST_F(NPUIMultiPlayerRowsTest, AReceiverOpensTheMovePickerAndAnotherServersRowThePlayersPicker) {
    // The receiver, the second server and its player are all created before kitchenAndStudy()
    // opens the page, so their rows are there without a reload.
    HVPlayer* porch = receiver(20, "Porch");
    auto b = otherServer();
    HVPlayer* garden = player(10, "Garden", b.get());
    kitchenAndStudy();

    ASSERT_TRUE(driver->tap(*row("Porch. Player"))) << driver->problem();
    settle();
    auto* move = dynamic_cast<MPAVSelectServer*>(wrapper()->topViewController());
    ASSERT_TRUE(move) << "the move picker";
    // The picker must open with the tapped receiver already chosen: one entry, its player ID
    // mapped to true.
    EXPECT_TRUE(move->getAllSelections().isEqual(Value::dictionary({{Value(porch->playerID()), Value::boolean(true)}})));
    EXPECT_EQ(HVPlayer::currentPlayer(), kitchen);
    // The picker covers the page, so it is popped before the next row can be tapped.
    wrapper()->popToRootViewControllerAnimated(false);
    settle();

    ASSERT_TRUE(driver->tap(*row("Garden. Player"))) << driver->problem();
    settle();
    auto* players = dynamic_cast<MPAVSelectPlayers*>(wrapper()->topViewController());
    ASSERT_TRUE(players) << "the players picker";
    // The picker aims at the server and the player of the tapped row, although neither is current.
    EXPECT_EQ(players->targetServer(), b.get());
    EXPECT_EQ(players->targetPlayer(), garden);
}

// What the page opened last is not kept alive by it: once gone, it names nothing.
TEST_F(NPUIMultiPlayerRowsTest, TheTitleOfWhatWasOpenedLastGoesWithIt) {
    kitchenAndStudy();
    auto b = otherServer();
    // Row 0 of section 2 is the other server's own row, so the title becomes the server's name.
    page().accessoryButtonTappedForRowWithIndexPath(table(), {2, 0});
    EXPECT_EQ(screens.asked.back(), "otherConfig:" + b->name());
    EXPECT_EQ(page().universalPageTitle(), std::optional<std::string>(b->name()));

    // Row 2 of section 0 is Kitchen, so the title moves from the server to the player opened last.
    page().doContextMenuAtIndexPath({0, 2});
    EXPECT_EQ(page().universalPageTitle(), std::optional<std::string>("Kitchen"));
    // Study takes over as current first, so that Kitchen is no longer the current player when it
    // is removed. Half a second then passes before the title is expected to be empty.
    HVPlayer::setCurrentPlayer(study);
    kitchen->removeFromPlayers();
    advance(0.5);
    EXPECT_EQ(page().universalPageTitle(), std::nullopt);
}

// ---- party mode, help and size

TEST_F(NPUIMultiPlayerRowsTest, PartyModeTakesTheEditButtonAndTheSettingsAway) {
    // The two party mode restrictions and what each leaves on the page.
    struct Case {
        bool blockPlayerManagement;
        bool blockPlay;
        bool editButton;
        bool playerSettings;
        bool serverSettings;
        bool headerSettings;
    };
    kitchenAndStudy();
    auto b = otherServer();
    player(10, "Garden", b.get());
    // Blocking player management removes the edit button and every way into the settings checked
    // here. Blocking play alone leaves the edit button and the player's settings but takes both
    // ways into server settings.
    const Case cases[] = {
        {false, false, true, true, true, true},
        {true, false, false, false, false, false},
        {false, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Party mode counts as on when either restriction applies. Kids mode is stored as the
        // reverse of blockPlay, so the third case writes enabled true, management false and kids
        // mode false.
        AppState::add(Value::boolean(c.blockPlayerManagement || c.blockPlay), Value("partyModeEnabled"));
        AppState::add(Value::boolean(c.blockPlayerManagement), Value("PartyModeBlockPlayerManagement"));
        AppState::add(Value::boolean(!c.blockPlay), Value("PartyModeKidsMode"));
        // Called by hand because the page is already open; with the reload it lets the bar button
        // and the rows take up the new settings.
        page().viewWillAppear(false);
        page().reloadPlayers();
        settle();
        std::string where = std::to_string(c.blockPlayerManagement) + std::to_string(c.blockPlay);
        EXPECT_EQ(page().navigationItem().rightBarButtonItem() != nullptr, c.editButton) << where;
        EXPECT_EQ(page().answersToggleEdit(), c.editButton) << where;
        auto detail = TableViewCellAccessoryType::DetailDisclosureButton;
        EXPECT_EQ(row("Kitchen. Current player:")->accessoryType() == detail, c.playerSettings) << where;
        EXPECT_EQ(table().cellForRowAtIndexPath({2, 0})->accessoryType() == detail, c.serverSettings) << where;
        // Emptied per case, so that a screen asked for by an earlier case cannot count for this
        // one.
        screens.asked.clear();
        auto header = page().viewForHeaderInSection(table(), 0);
        page().configMenu4CurrentServer(*dynamic_cast<Control*>(header->viewWithTag(MPBase::kDetailsTag)));
        EXPECT_EQ(!screens.asked.empty(), c.headerSettings) << where;
        // Takes away a screen the header button may have opened, so the next case starts with the
        // page on top.
        wrapper()->popToRootViewControllerAnimated(false);
    }
}

TEST_F(NPUIMultiPlayerRowsTest, HelpIsAskedForOnceARunWaitingForAModalScreenToGo) {
    // Removing the key makes this run count as one in which help has not been seen; with the key
    // left in place the page does not ask for it.
    AppState::remove(Value(MultiPlayerScreens::kHelpKey));
    auto modal = std::make_shared<ViewController>();
    // The modal screen has to be up before the page opens, so that the page meets it when help is
    // due.
    shared.tabs->presentModalViewController(modal, false);
    kitchenAndStudy();
    advance(1.0);
    EXPECT_TRUE(screens.asked.empty()) << "not over another modal screen";
    shared.tabs->dismissModalViewControllerAnimated(false);
    advance(0.5);
    ASSERT_EQ(screens.asked, std::vector<std::string>{"help:"});
    EXPECT_EQ(shared.tabs->modalViewController(), screens.last);
    EXPECT_EQ(screens.last->modalPresentationStyle(), ModalPresentationStyle::FormSheet);

    shared.tabs->dismissModalViewControllerAnimated(false);
    panel->showMultiPlayerScreen();
    advance(0.5);
    // The page is opened a second time in the same run and given a full second; the count must
    // stay at one.
    openPage();
    advance(1.0);
    EXPECT_EQ(screens.asked.size(), 1u) << "once per run";
}

TEST_F(NPUIMultiPlayerRowsTest, HelpSeenBeforeIsNeverAsked) {
    kitchenAndStudy();
    // Help would be asked for after a delay, so an empty list means something only once that time
    // has passed.
    advance(1.0);
    EXPECT_TRUE(screens.asked.empty());
}

TEST_F(NPUIMultiPlayerRowsTest, ThePopoverFitsTheRowsAddingTheBarsOnlyWhileThePageIsOnTop) {
    kitchenAndStudy();
    double content = table().contentSize().height;
    EXPECT_EQ(page().contentSizeForViewInPopover(), (Size{347, content}));
    EXPECT_EQ(wrapper()->contentSizeForViewInPopover(), (Size{347, content + 88})) << "the bar and the toolbar";

    wrapper()->pushViewController(std::make_shared<ViewController>(), false);
    // The size is computed again while the other screen is on top, and the wrapper must not take
    // the page's height plus the 88 points of the bars.
    page().setPopoverSizeForContent();
    EXPECT_NE(wrapper()->contentSizeForViewInPopover(), (Size{347, content + 88})) << "another screen is on top";
    wrapper()->popToRootViewControllerAnimated(false);

    // 37 more players make 39. At 90 points each they need 3510, far above the limit of 1100,
    // which then holds for the page and the wrapper alike, with no bars added.
    for (int n = 3; n < 40; ++n) player(n, "Player " + std::to_string(n));
    page().reloadPlayers();
    settle();
    EXPECT_EQ(page().contentSizeForViewInPopover(), (Size{347, 1100}));
    EXPECT_EQ(wrapper()->contentSizeForViewInPopover(), (Size{347, 1100}));
}

}  // namespace
}  // namespace hv
