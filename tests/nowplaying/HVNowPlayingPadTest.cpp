// The iPad now-playing panel: what it sets up itself and what it replaces
// of its base (power and group icons, volume levels, the stars' entrance,
// the cover's gestures, the popovers), on players of a server on the fake
// music server and on the driven clock.

#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/nowplaying/HVNowPlayingScreenSaver.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NPUISlider.h"
#include "Classes/nowplaying/NPUIStars.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppState.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/Window.h"
#include "tests/UI/UITestSupport.h"
#include "tests/nowplaying/PadTestSupport.h"
#include "tests/server/QuietClient.h"

namespace hv {
namespace {

// The panel in a window beside a tab container, on a current server on the
// fake music server; players are made by id and set as a status would.
class HVNowPlayingPadTest : public PadTest {
protected:
    // Makes the player for id number n on the test's server and gives it what the panel reads: a
    // name such as "P3", a model, the power state, volume 40 and digital volume control. Tests
    // that expect a slider at 40 rely on this default. A test that wants a larger group regroups
    // the returned players afterwards.
    HVPlayer* player(int n, int power = SwitchOn, const std::string& model = "squeezeplay") {
        HVPlayer* made = HVPlayer::HVPlayerWithID(idOf(n), server.get());
        made->setName("P" + std::to_string(n));
        made->setModel(model);
        made->setIsplayer(true);
        made->setPower(power);
        made->setVolume(40);
        made->setDigitalVolumeControl(true);
        // As a status forms it: every player is in a group, alone or not.
        HVSyncedPlaylist::syncedPlaylistWithMaster(made, {});
        return made;
    }
    // Makes the player current, then moves the driven clock on by 0.1 s so that work the change
    // has put on the clock can run before the test looks at the panel.
    void show(HVPlayer* current) {
        HVPlayer::setCurrentPlayer(current);
        advance(0.1);
    }
    template <class V>
    V& viewLabelled(const std::string& label) {
        // The cast gives null both when no view has the label and when the view that has it is of
        // another class, so the failure below covers both cases.
        auto* view = dynamic_cast<V*>(driver->findByLabel(label));
        if (!view) ADD_FAILURE() << "no view labelled " << label;
        static V none;
        return view ? *view : none;
    }
    NPUIMultiStateButton& powerButton() { return viewLabelled<NPUIMultiStateButton>("Power"); }
    // The panel's first view of the class, depth first.
    template <class V>
    static V* firstOf(View& view) {
        // The view itself is tried before its children, and a child's whole subtree before the
        // next sibling. The result therefore depends on the order in which views were added.
        if (auto* match = dynamic_cast<V*>(&view)) return match;
        for (auto& child : view.subviews())
            if (V* found = firstOf<V>(*child)) return found;
        return nullptr;
    }
    HVImageControl& cover() { return *firstOf<HVImageControl>(panel->view()); }
    // The group icons have no labels to find them by, so they are taken as the plain image views
    // lying beside the cover in the same parent. They come in subview order, which the tests use
    // as the order of the members.
    std::vector<ImageView*> groupIcons() {
        std::vector<ImageView*> icons;
        for (auto& child : cover().superview()->subviews())
            if (auto* icon = dynamic_cast<ImageView*>(child.get())) icons.push_back(icon);
        return icons;
    }
    // Images are compared by the address of the underlying image, not by pixels: a view shows the
    // named image when both wrappers lead to the same object.
    static const Image* imageOf(const std::shared_ptr<DrawableImage>& image) { return image ? image->image().get() : nullptr; }
    static const Image* named(const std::string& name) { return imageOf(DrawableImage::imageNamed(name)); }
};

// ---- power and the group icons

TEST_F(HVNowPlayingPadTest, AGroupShowsTheGroupPowerImagesAndUpToThreeMemberIcons) {
    // The icons shown follow the number of members but stop at three, so four members still give
    // 3. With noSyncControl set the controls act on one player: three members then show the
    // player's own model images and no icons at all.
    struct Case {
        int members;
        bool noSyncControl;
        const char* family;
        int iconsShown;
    } cases[] = {
        {1, false, "squeezeplay", 0},
        {2, false, "group_power", 2},
        {4, false, "group_power", 3},
        {3, true, "squeezeplay", 0},
    };
    // Runs on over the cases so that no player, and no group, is used twice: the four cases take
    // the numbers 1, 2 to 3, 4 to 7 and 8 to 10.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.members) + (c.noSyncControl ? " controls on one player" : ""));
        AppState::add(Value(c.noSyncControl ? 1 : 0), Value("noSyncControl"));
        std::vector<HVPlayer*> members;
        // The second member is always the one switched off, so its icon must differ from those of
        // its neighbours; the master is on in every case.
        for (int i = 0; i < c.members; ++i) members.push_back(player(++n, i == 1 ? SwitchOff : SwitchOn));
        // A lone player is already in a group of its own from player(), so only larger cases are
        // regrouped.
        if (c.members > 1)
            HVSyncedPlaylist::syncedPlaylistWithMaster(members[0], {members.begin() + 1, members.end()});
        // The stored setting alone is not a change the panel has been told of; its handler is
        // called directly with the name and value the notification would carry, matching what was
        // just stored.
        panel->hvSettingChanged(Notification{"HovraBoolSettingChanged", nullptr,
                                             Value::dictionary({{"HovraSettingName", "noSyncControl"},
                                                                {"HovraSettingValue", c.noSyncControl ? 1 : 0}})});
        show(members[0]);
        panel->update_all();
        EXPECT_EQ(panel->powerIconName(), c.family);
        std::string family = c.family;
        EXPECT_EQ(imageOf(powerButton().findState("on")->image), named(family + "_on.png"));
        EXPECT_EQ(imageOf(powerButton().findState("off")->image), named(family + "_off.png"));
        std::vector<ImageView*> icons = groupIcons();
        ASSERT_EQ(icons.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // Icons fill from the first: two members show icons 0 and 1 and hide icon 2. The image
            // of a hidden icon is not checked.
            EXPECT_EQ(!icons[size_t(i)]->isHidden(), i < c.iconsShown) << "icon " << i;
            if (i >= c.iconsShown) continue;
            EXPECT_EQ(imageOf(icons[size_t(i)]->image()), named(i == 1 ? "i_squeezeplay_off.png" : "i_squeezeplay_on.png"));
        }
    }
}

// A model without images of its own shows the generic power icons.
TEST_F(HVNowPlayingPadTest, AModelWithoutImagesFallsBackToTheGenericPowerIcons) {
    // The model's name is what selects the power images, so this one is a name without an image
    // pair of its own.
    HVPlayer* lone = player(1, SwitchOn, "benchplayer");
    show(lone);
    panel->update_all();
    EXPECT_EQ(imageOf(powerButton().findState("on")->image), named("pad_power_on.png"));
    EXPECT_EQ(imageOf(powerButton().findState("off")->image), named("pad_power_off.png"));
}

// One member that is on is enough for the group to count as on, so the next tap must mean off.
// Here the master is on and the slave off.
TEST_F(HVNowPlayingPadTest, AMixedGroupShowsOnAndATapSwitchesTheWholeGroupOff) {
    HVPlayer* master = player(1, SwitchOn);
    HVPlayer* slave = player(2, SwitchOff);
    HVSyncedPlaylist::syncedPlaylistWithMaster(master, {slave});
    show(master);
    panel->update_all();
    EXPECT_EQ(powerButton().mode(), Value("on"));
    EXPECT_EQ(powerButton().accessibilityValue(), "Turn Off Group of Players");

    ASSERT_TRUE(driver->tap(powerButton()));
    EXPECT_TRUE(fake.waitFor([&] {
        size_t offs = 0;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            // A request holds the player first and the command's words second, so index 1 is the
            // list whose first two words are "power" and "0".
            Value words = message.message["data"]["request"].objectAtIndex(1);
            if (words.objectAtIndex(0).stringValue() == "power" && words.objectAtIndex(1).stringValue() == "0") ++offs;
        }
        // One such command is enough; the test does not ask which member it was addressed to.
        return offs >= 1;
    }));
}

// The server renames the player in its status: the spoken power value
// names it as the label does.
TEST_F(HVNowPlayingPadTest, ThePowerButtonNamesThePlayerAfterTheServerRenamedIt) {
    // This player comes from the fake server and not from player(), so the name reaches the panel
    // by way of a status, as does the change of name later on.
    FakePlayer kitchen = FakePlayer::kitchen();
    fake.playerModel().addPlayer(kitchen);
    ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer() != nullptr; }));
    HVPlayer* current = HVPlayer::currentPlayer();
    // The old name has to be spoken first; otherwise the check at the end could pass without the
    // button ever having been updated.
    ASSERT_TRUE(runUntil([&] { return powerButton().accessibilityValue() == "Turn Off Kitchen"; }));

    fake.playerModel().changePlayer(kitchen.id, [](FakePlayer& player) { player.name = "vm"; });
    ASSERT_TRUE(runUntil([&] { return current->name() == "vm"; }));
    // The wait above ends as soon as the player object has its new name; the panel gets another
    // half second to take it over.
    advance(0.5);
    EXPECT_NE(driver->findByText("vm"), nullptr);
    EXPECT_EQ(powerButton().accessibilityValue(), "Turn Off vm");
}

// The last player gone, nothing is left to switch: the button goes off
// under the generic icons, the group's icons go, and it speaks what the
// name label shows; whether the controls acted on the group or on the
// player alone.
TEST_F(HVNowPlayingPadTest, WithTheLastPlayerGoneThePowerButtonIsOffAndTheGroupIconsGo) {
    for (bool noSyncControl : {false, true}) {
        SCOPED_TRACE(noSyncControl ? "controls on one player" : "controls on the group");
        AppState::add(Value(noSyncControl ? 1 : 0), Value("noSyncControl"));
        panel->hvSettingChanged(Notification{"HovraBoolSettingChanged", nullptr,
                                             Value::dictionary({{"HovraSettingName", "noSyncControl"},
                                                                {"HovraSettingValue", noSyncControl ? 1 : 0}})});
        FakePlayer kitchen = FakePlayer::kitchen();
        FakePlayer study = FakePlayer::study();
        // Both get a model with images of its own, so that the family expected below is known when
        // the controls act on one player.
        kitchen.model = study.model = "squeezeplay";
        fake.playerModel().addPlayer(kitchen);
        fake.playerModel().addPlayer(study);
        fake.playerModel().sync(kitchen.id, study.id);
        std::string family = noSyncControl ? "squeezeplay" : "group_power";
        // Waits until the panel has taken in the players and, in the round with group controls,
        // their group: "group_power" appears only once they are synced.
        ASSERT_TRUE(runUntil([&] { return panel->powerIconName() == family; }));
        advance(0.5);
        ASSERT_EQ(powerButton().mode(), Value("on"));

        // Both players go in each round, so the second round starts with no player again and adds
        // the same two afresh.
        fake.playerModel().removePlayer(study.id);
        fake.playerModel().removePlayer(kitchen.id);
        ASSERT_TRUE(runUntil([&] { return HVPlayer::currentPlayer() == nullptr; }));
        advance(0.5);
        EXPECT_EQ(powerButton().mode(), Value("off"));
        EXPECT_EQ(imageOf(powerButton().findState("off")->image), named("pad_power_off.png"));
        EXPECT_EQ(imageOf(powerButton().findState("on")->image), named("pad_power_on.png"));
        for (ImageView* icon : groupIcons()) EXPECT_TRUE(icon->isHidden());
        EXPECT_NE(driver->findByText("no player connected"), nullptr);
        EXPECT_EQ(powerButton().accessibilityValue(), "no player connected");
    }
}

// ---- volume

TEST_F(HVNowPlayingPadTest, TheVolumeSliderFollowsTheKindOfVolumeControl) {
    // Each case sets the digital control, then the volume features, and states how the slider must
    // stand after the second change.
    struct Case {
        bool digital;     // set first, with its own handler
        int volFeatures;  // then the change the test is about
        bool enabled;
        std::optional<double> value;  // none: the group's volume handler's
    } cases[] = {
        {true, 1, true, std::nullopt},  // relative steps only: left hidden and enabled
        {false, 0, false, 0},           // no volume control: shown, disabled, at 0
        {false, 8, true, 40},           // precise: the player's volume
    };
    HVPlayer* current = player(1);
    show(current);
    auto& slider = viewLabelled<NPUISlider>("Volume");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volFeatures);
        current->setDigitalVolumeControl(c.digital);
        // The slider is first put in a state the handler has to correct: hidden, at 77, and
        // enabled only where it should end disabled. The case of relative steps is the exception:
        // there hidden and enabled is already the expected result, and the test shows that it is
        // left alone.
        slider.setHidden(true);
        slider.setEnabled(!c.enabled || c.volFeatures == 1);
        slider.setValue(77);
        current->setVolFeatures(c.volFeatures);
        advance(0.5);
        EXPECT_EQ(slider.isHidden(), c.volFeatures == 1);
        EXPECT_EQ(slider.isEnabled(), c.enabled);
        if (c.value) {
            EXPECT_DOUBLE_EQ(slider.value(), *c.value);
        }
    }
}

// As the platform's slider: a press on the track away from the thumb does
// not jump the volume there; the thumb dragged does move it, and the
// volume it was let go at goes out.
TEST_F(HVNowPlayingPadTest, TheVolumeMovesOnlyWhenItsThumbIsDragged) {
    HVPlayer* current = player(1);
    current->setVolFeatures(8);
    show(current);
    auto& slider = viewLabelled<NPUISlider>("Volume");
    ASSERT_EQ(slider.value(), 40);
    // Waits for the traffic to settle before reading, so that a command still on its way is not
    // missed, then keeps the commands that begin with "mixer volume".
    auto volumes = [&] {
        EXPECT_TRUE(waitUntilQuiet(fake, *server));
        std::vector<std::string> sent;
        for (const std::string& words : fake.commandTextsFor(current->playerID()))
            if (words.rfind("mixer volume", 0) == 0) sent.push_back(words);
        return sent;
    };

    // The place on the track for 95, well away from the thumb at 40, converted to the window's
    // coordinates because the touches are given to the window.
    Point loud = slider.convertPointTo({slider.positionOfValue(95), slider.bounds().midY()}, nullptr);
    window->touchDown(1, loud);
    advance(0.3);
    window->touchUp(1, loud);
    advance(0.5);
    EXPECT_EQ(slider.value(), 40);
    EXPECT_EQ(current->volume(), 40);
    EXPECT_TRUE(volumes().empty());

    ASSERT_TRUE(driver->slide(slider, 55)) << driver->problem();
    advance(0.5);
    EXPECT_EQ(current->volume(), 55);
    std::vector<std::string> sent = volumes();
    ASSERT_FALSE(sent.empty());
    // The drag may send volumes on its way, so only the last one, where the thumb was let go, is
    // fixed.
    EXPECT_EQ(sent.back(), "mixer volume 55 hovra:1");
}

// ---- the stars and the cover

TEST_F(HVNowPlayingPadTest, TheStarsFadeInAsTheCoverShrinksAndOutAsItGrows) {
    HVPlayer* current = player(1);
    show(current);
    HVImageControl& artwork = cover();
    // A plain red cover, so that single pixels can tell below whether a place is covered by it.
    artwork.setImage(solidImage(200, 30, 30, 200, 200));
    auto& stars = *firstOf<NPUIStars>(panel->view());
    ASSERT_TRUE(stars.isHidden());

    current->setUseTrackStat(true);
    advance(0.1);
    EXPECT_FALSE(stars.isHidden());
    // At 0.1 s the fade is under way, so the alpha lies strictly between its ends; 0.15 s later,
    // at 0.25 s in all, it must have finished and the cover must have its small frame.
    EXPECT_GT(stars.presentationAlpha(), 0.0);
    EXPECT_LT(stars.presentationAlpha(), 1.0);
    advance(0.15);
    EXPECT_EQ(artwork.frame(), HVNowPlayingPad::kSmallArtwork);
    EXPECT_DOUBLE_EQ(stars.presentationAlpha(), 1.0);
    auto small = ViewRenderer::renderToImage(*artwork.superview());
    // The point (119, 85) lies on the small cover. The point (36, 178) lies outside it but on the
    // large one, so it is checked as not red here and as red after the cover has grown back.
    expectColorNear(small->pixel(119, 85), Color::rgb255(200, 30, 30));
    EXPECT_NE(small->pixel(36, 178), Color::rgb255(200, 30, 30)) << "below the small cover";

    current->setUseTrackStat(false);
    advance(0.25);
    EXPECT_TRUE(stars.isHidden());
    EXPECT_EQ(artwork.frame(), HVNowPlayingPad::kLargeArtwork);
    auto large = ViewRenderer::renderToImage(*artwork.superview());
    expectColorNear(large->pixel(36, 178), Color::rgb255(200, 30, 30));
}

TEST_F(HVNowPlayingPadTest, AHalfSecondPressOpensTheContextMenuAndATapTheScreenSaver) {
    int menus = 0;
    // Replaces the making of the real menu with one that counts its calls and returns an empty
    // controller.
    Registration maker = NowPlayingViewController::setContextMenuMaker(
        [&](const std::string&, const Value&, const Value&, const Value&) {
            ++menus;
            return std::make_shared<ViewController>();
        });
    HVPlayer* current = player(1);
    current->setCurrentTrack(Value::dictionary({{"id", 4}, {"title", "Study in A"}, {"url", "file:///a.flac"}}));
    show(current);

    ASSERT_TRUE(driver->press(cover()));
    // Just past the half second that makes a press a long one; the finger is lifted only after
    // that.
    advance(0.55);
    driver->release();
    advance(0.5);
    EXPECT_EQ(menus, 1);
    ASSERT_TRUE(panel->contextMenuPopover());
    EXPECT_TRUE(panel->contextMenuPopover()->isPopoverVisible());
    // Lifting the finger after a long press must not count as a tap too, which would have
    // presented the screen saver.
    EXPECT_FALSE(shared.tabs->modalViewController());

    // Closed without animation, so that the popover is out of the way before the tap that follows
    // at once.
    panel->contextMenuPopover()->dismissPopoverAnimated(false);
    ASSERT_TRUE(driver->tap(cover()));
    advance(0.5);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(shared.tabs->modalViewController().get(), panel->screenSaver());
}

// ---- the popovers

TEST_F(HVNowPlayingPadTest, ThePagePopoversToggleAndExcludeEachOther) {
    panel->showMultiPlayerScreen();
    advance(0.5);
    PopoverController* players = panel->multiPlayerPopover();
    ASSERT_TRUE(players && players->isPopoverVisible());
    auto* wrapper = dynamic_cast<MPRootIpad*>(players->contentViewController().get());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->parentNavigationController(), wrapper) << "its levels return to the players list";
    EXPECT_EQ(wrapper->pageName(), "Multi Player");
    // A second level is pushed so that the return to the first can be seen: once the popover has
    // been closed, one controller must be left.
    wrapper->pushViewController(std::make_shared<ViewController>(), false);

    panel->showPlaylistScreen();
    advance(0.5);
    EXPECT_FALSE(players->isPopoverVisible());
    EXPECT_EQ(wrapper->viewControllers().size(), 1u);
    ASSERT_TRUE(panel->playlistPopover() && panel->playlistPopover()->isPopoverVisible());

    // The same call that opened the playlist closes it when it is already showing.
    panel->showPlaylistScreen();
    advance(0.5);
    EXPECT_FALSE(panel->playlistPopover()->isPopoverVisible());

    panel->showMultiPlayerScreen();
    advance(0.5);
    EXPECT_EQ(panel->multiPlayerPopover(), players) << "made once, kept for the run";
    EXPECT_TRUE(players->isPopoverVisible());
}

// Only the context menu's popover is the panel's to release: the page
// popovers stay whoever reports them dismissed.
TEST_F(HVNowPlayingPadTest, ADismissalReleasesOnlyTheContextMenuPopover) {
    panel->showMultiPlayerScreen();
    panel->showContextMenu(std::make_shared<ViewController>());
    advance(0.5);
    PopoverController* players = panel->multiPlayerPopover();
    ASSERT_TRUE(panel->contextMenuPopover());

    // Reports the players popover as dismissed while the context menu is open. A handler that
    // released its menu on any report, without looking at which popover it was given, would fail
    // here.
    panel->popoverControllerDidDismissPopover(*players);
    advance(0.1);
    ASSERT_TRUE(panel->contextMenuPopover()) << "the open context menu stays";
    auto* wrapper = dynamic_cast<MPRootIpad*>(panel->contextMenuPopover()->contentViewController().get());
    ASSERT_TRUE(wrapper);
    // This time the context menu is closed through its own wrapper, and the panel must let go of
    // it while the players popover stays the same object.
    wrapper->dismissPopover();
    advance(0.1);
    EXPECT_EQ(panel->multiPlayerPopover(), players);
    EXPECT_EQ(panel->contextMenuPopover(), nullptr);
}

}  // namespace
}  // namespace hv
