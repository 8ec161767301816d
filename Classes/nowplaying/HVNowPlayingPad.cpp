/*
 * Runs the tablet's now-playing panel: it binds the views of the interface to members, gives the
 * controls their actions and modes, and opens the popovers, the context menu and the screen saver.
 * Touches go from the controls to handlers here or in NowPlayingViewController, and the update
 * methods bring the player's state back into the views. Any view may be absent, so the code tests
 * each before use. The two page popovers are made once and kept, while the context menu's is made
 * anew for each opening. The size of the cover is one flag shared by all panels.
 */
#include "HVNowPlayingPad.h"

#include "HVNowPlayingScreenSaver.h"
#include "NPUIMultiPlayer.h"
#include "NPUIMultiStateButton.h"
#include "NPUIPlaylistPad.h"
#include "NPUIProgressSlider.h"
#include "NPUISlider.h"
#include "NPUIStars.h"
#include "NowPlayingInterfaceFiles.h"
#include "Classes/cells/SBCellSlider.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TapGestureRecognizer.h"

namespace hv {

namespace {

// The flag belongs to the process, not to a panel, and outlives them all. It starts as large, so a
// cover is first moved when the stars ask for the small size.
bool& padArtworkIsLarge() {
    static bool large = true;
    return large;
}

const Color kGroupIconShadow = Color::rgb255(117, 163, 217);

}  // namespace

HVNowPlayingPad::HVNowPlayingPad() : NowPlayingViewController("HVNowPlayingPad") {
    NowPlayingInterfaceFiles::registerAll();
}

HVNowPlayingPad::~HVNowPlayingPad() = default;

bool HVNowPlayingPad::artworkIsLarge() { return padArtworkIsLarge(); }

void HVNowPlayingPad::resetClassStateForTesting() { padArtworkIsLarge() = true; }

void HVNowPlayingPad::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    // The cast leaves a member null when the view is of another type, which then counts as an
    // absent view. Names not listed here belong to the base class and are handed on.
    if (name == "multiPlayerButton") multiPlayerButton_ = std::dynamic_pointer_cast<Button>(view);
    else if (name == "playlistButton") playlistButton_ = std::dynamic_pointer_cast<Button>(view);
    else if (name == "coverView") coverView_ = view;
    else if (name == "groupImage1") groupImage1_ = std::dynamic_pointer_cast<ImageView>(view);
    else if (name == "groupImage2") groupImage2_ = std::dynamic_pointer_cast<ImageView>(view);
    else if (name == "groupImage3") groupImage3_ = std::dynamic_pointer_cast<ImageView>(view);
    else if (name == "levelView") levelView_ = view;
    else if (name == "levelText") levelText_ = std::dynamic_pointer_cast<Label>(view);
    else NowPlayingViewController::connectOutlet(name, view);
}

// The start-up, in the order the controls expect: their modes and labels
// first, then the pages and the registrations, whose first reports set the
// modes the model knows.
void HVNowPlayingPad::viewDidLoad() {
    setUpControls();
    setUpButtonModes();
    setPages(std::make_shared<NPUIMultiPlayer>(), std::make_shared<NPUIPlaylistPad>());
    registerForUpdates();
    if (ratingStars_) ratingStars_->setInverted(true);
    setUpArtworkGestures();
    DeviceIdentity::setFinishedLaunchingInPortrait();
    layoutMainArtwork();
}

void HVNowPlayingPad::setUpControls() {
    // The two sliders have different static types, so both are cast to NPUISlider for one list. A
    // null pointer stays null through the cast and is skipped.
    for (NPUISlider* slider : {static_cast<NPUISlider*>(volumeControl_.get()),
                               static_cast<NPUISlider*>(progressSlider_.get())}) {
        if (slider) lendLevelDisplay(*slider);
    }
    // Sliders made later for table cells share the same level display as the two of the panel. The
    // maker captures this panel, so it must not be called once the panel is gone; sliderCells_
    // holds what the installation returns.
    sliderCells_ = SBCellSlider::setSliderMaker([this](const Rect& frame) {
        auto slider = std::make_shared<NPUISlider>(frame);
        lendLevelDisplay(*slider);
        return slider;
    });
    if (volumeControl_) {
        // The two events are kept apart: the touch itself goes to doMute, and the changes of value
        // while dragging go to doVolume.
        volumeControl_->hvAddTarget(this, [this](Control& sender) { doMute(sender); }, TouchDown);
        volumeControl_->addTarget<NowPlayingViewController>(this, &NowPlayingViewController::doVolume, ValueChanged);
        volumeControl_->setAccessibilityLabel(StringTable::text("VOLUME", "Volume"));
    }
    if (progressSlider_) {
        // The jump is made when the finger is lifted on the slider, not during the drag, so one
        // drag asks for one new position.
        progressSlider_->addTarget<NowPlayingViewController>(this, &NowPlayingViewController::gotoTime, TouchUpInside);
        progressSlider_->setAccessibilityLabel(StringTable::text("PROGRESS_BAR", "Progress Bar"));
        progressSlider_->setAccessibilityHint(
            "Doble tap and hold. Then move left or right to change the position within the song");
    }
    if (skipNext_) {
        // Both skip buttons call the same doSkip and differ in their tag, 1 for next and 2 for
        // previous, so the tags are part of the behaviour.
        skipNext_->setTag(1);
        skipNext_->addTarget<NowPlayingViewController>(this, &NowPlayingViewController::doSkip, TouchUpInside);
        skipNext_->setAccessibilityLabel(StringTable::text("NEXT", "Next"));
    }
    if (skipPrev_) {
        skipPrev_->setTag(2);
        skipPrev_->addTarget<NowPlayingViewController>(this, &NowPlayingViewController::doSkip, TouchUpInside);
        skipPrev_->setAccessibilityLabel(StringTable::text("PREVIOUS", "Previous"));
    }
    if (lNumTracks_) lNumTracks_->setAccessibilityHint(StringTable::text("TRACK_NUMBER", "Track Number"));
    if (elapsed_) elapsed_->setAccessibilityHint(StringTable::text("ELAPSED", "Elapsed Time"));
    if (duration_) duration_->setAccessibilityHint(StringTable::text("LENGTH", "Duration"));
    if (ratingStars_) ratingStars_->setTarget(this, [this](NPUIStars& stars) { starsSelected(stars); });
    if (multiPlayerButton_) multiPlayerButton_->addTarget(this, &HVNowPlayingPad::showMultiPlayerScreen, TouchUpInside);
    if (playlistButton_) playlistButton_->addTarget(this, &HVNowPlayingPad::showPlaylistScreen, TouchUpInside);
}

void HVNowPlayingPad::lendLevelDisplay(NPUISliderLook& slider) const {
    slider.setLevelDisplay(levelView_);
    slider.setLevelText(levelText_);
}

void HVNowPlayingPad::setUpButtonModes() {
    // Both modes share one action. The mode chooses the picture, and doPlayPause gets the button
    // itself as the sender.
    auto playPause = [this](Control& sender) { doPlayPause(sender); };
    if (modeButton_) {
        modeButton_->addStateWithMode("play", this, playPause, DrawableImage::imageNamed("play75r.png"));
        modeButton_->addStateWithMode("pause", this, playPause, DrawableImage::imageNamed("pause75.png"));
        // Set after the states are added, since the mode names one of them. Repeat and shuffle get
        // no mode here and wait for the first report.
        modeButton_->setMode("play");
        modeButton_->setAccessibilityLabel(StringTable::text("PLAY", "Play"));
    }
    if (powerButton_) {
        auto power = [this](Control& sender) { doPower(sender); };
        powerButton_->addStateWithMode("off", this, power, powerImage("pad_power_off.png", "pad_power_off.png"));
        powerButton_->addStateWithMode("on", this, power, powerImage("pad_power_on.png", "pad_power_on.png"));
        // Holding the button is a separate action, doPowerOffAll, and is independent of the mode;
        // a tap goes to doPower in both modes.
        powerButton_->setHoldTarget(this, [this](Control& sender) { doPowerOffAll(sender); });
        powerButton_->setMode("off");
        powerButton_->setAccessibilityLabel(StringTable::text("POWER", "Power"));
    }
    if (repeatButton_) {
        auto repeat = [this](Control& sender) { doRepeat(sender); };
        repeatButton_->addStateWithMode("none", this, repeat, DrawableImage::imageNamed("repeat_off.png"));
        repeatButton_->addStateWithMode("song", this, repeat, DrawableImage::imageNamed("repeat_on_1.png"));
        repeatButton_->addStateWithMode("playlist", this, repeat, DrawableImage::imageNamed("repeat_on.png"));
    }
    if (shuffleButton_) {
        auto shuffle = [this](Control& sender) { doShuffle(sender); };
        // The mode names are the words the shuffle state is reported in, as with "none", "song"
        // and "playlist" above. A renamed mode would no longer be found.
        shuffleButton_->addStateWithMode("none", this, shuffle, DrawableImage::imageNamed("shuffle_off.png"));
        shuffleButton_->addStateWithMode("albums", this, shuffle, DrawableImage::imageNamed("shuffle_on_disc.png"));
        shuffleButton_->addStateWithMode("songs", this, shuffle, DrawableImage::imageNamed("shuffle_on.png"));
    }
}

// A press held for 0.5 s opens the context menu and never also the screen
// saver: the tap waits until the press has failed.
void HVNowPlayingPad::setUpArtworkGestures() {
    if (!artwork_) return;
    Selector<void(GestureRecognizer&)> pressed([this](GestureRecognizer& press) { doContextMenuGesture(press); },
                                               watch(this));
    Selector<void(GestureRecognizer&)> tapped([this](GestureRecognizer&) { presentScreenSaver(); }, watch(this));
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->setMinimumPressDuration(kContextMenuPress);
    press->addTarget([pressed](GestureRecognizer& recognizer) { pressed(recognizer); });
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([tapped](GestureRecognizer& recognizer) { tapped(recognizer); });
    tap->requireToFail(press);
    // An image view takes no touches by default, so without this neither recognizer would be
    // reached.
    artwork_->setUserInteractionEnabled(true);
    artwork_->addGestureRecognizer(press);
    artwork_->addGestureRecognizer(tap);
}

// Later states of the same press do nothing.
void HVNowPlayingPad::doContextMenuGesture(GestureRecognizer& press) {
    if (press.state() == GestureState::Began) doContextMenu();
}

void HVNowPlayingPad::presentScreenSaver() {
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    // Without installed screens or a tab bar controller there is nothing to present on, and the
    // tap is ignored before a saver is made.
    if (!tabs) return;
    // The saver is made on the first tap and kept, so later taps present the same object. It is
    // handed this panel as a shared pointer, which requires the panel to be owned by one.
    if (!screenSaver_) {
        screenSaver_ = std::make_shared<HVNowPlayingScreenSaver>(
            std::static_pointer_cast<NowPlayingViewController>(shared_from_this()));
    }
    tabs->presentModalViewController(screenSaver_, true);
}

// ---- the popovers

void HVNowPlayingPad::showMultiPlayerScreen() {
    if (!multiPlayerButton_) return;
    // The button's frame is used as it is, in the coordinates of the panel's view; the playlist's
    // popover below has to convert it because it is shown in the superview.
    showMultiPlayerScreenInView(view(), multiPlayerButton_->frame());
}

// The playlist's popover lies over the panel's neighbours; the panel is
// not kept usable under it, only its button, whose tap closes it again.
void HVNowPlayingPad::showPlaylistScreen() {
    if (!playlistButton_) return;
    View* holder = view().superview();
    // A panel without a superview has no neighbours to lie over, so the popover is shown in the
    // panel's own view with the unconverted frame.
    if (!holder) return showPlaylistScreenInView(view(), playlistButton_->frame());
    showPlaylistScreenInView(*holder, view().convertRectTo(playlistButton_->frame(), holder));
    // The toggle may just as well have closed the popover, hence the test. It has to come
    // afterwards, because each opening sets the passthrough views anew and would overwrite the
    // button.
    if (playlistPopover_ && playlistPopover_->isPopoverVisible())
        playlistPopover_->setPassthroughViews({playlistButton_});
}

void HVNowPlayingPad::showMultiPlayerScreenInView(View& view, const Rect& rect) {
    togglePagePopover(multiPlayerPopover_, playlistPopover_.get(), playersPage(), true, view, rect);
}

void HVNowPlayingPad::showPlaylistScreenInView(View& view, const Rect& rect) {
    togglePagePopover(playlistPopover_, multiPlayerPopover_.get(), playlistPage(), false, view, rect);
}

namespace {

void padClosePagePopover(PopoverController& popover) {
    // Going back to the first level while closing lets the kept wrapper start from its root page
    // next time. It is not animated, as the popover is already on its way out.
    popover.dismissPopoverAnimated(true);
    if (auto* wrapper = dynamic_cast<MPRootIpad*>(popover.contentViewController().get()))
        wrapper->popToRootViewControllerAnimated(false);
}

}  // namespace

// Asking for an open popover closes it; opening one closes the other. The
// players page's wrapper is its own parent: leaving one of its levels
// returns to the players list instead of closing.
void HVNowPlayingPad::togglePagePopover(std::shared_ptr<PopoverController>& shown, PopoverController* other,
                                        const std::shared_ptr<ViewController>& page, bool ownParent, View& view,
                                        const Rect& rect) {
    // The caller's member is passed by reference, so what is created below stays in
    // multiPlayerPopover_ or playlistPopover_ for the next call.
    if (shown && shown->isPopoverVisible()) return padClosePagePopover(*shown);
    // Comes before the test of the page, so the other popover closes even when there is no page to
    // open.
    if (other && other->isPopoverVisible()) padClosePagePopover(*other);
    if (!page) return;
    // The wrapper and the popover are built on the first opening alone. A different page passed
    // later would not be picked up while the popover is kept.
    if (!shown) {
        auto wrapper = std::make_shared<MPRootIpad>(page);
        if (ownParent) wrapper->setParentNavigationController(wrapper.get());
        shown = std::make_shared<PopoverController>(wrapper);
        wrapper->setPopoverController(shown);
    }
    // Passthrough views kept from an opening elsewhere would let touches
    // through wherever this one lies.
    if (&view == &this->view())
        shown->setPassthroughViews({viewPointer()});
    else
        shown->setPassthroughViews({});
    shown->presentPopoverFromRect(rect, view, PopoverArrowAny, true);
}

void HVNowPlayingPad::showContextMenu(std::shared_ptr<ViewController> screen) {
    if (!screen || !coverView_ || !artwork_) return;
    // A new menu replaces an open one. The old popover is dismissed without animation and released
    // on the next turn of the loop, since the request may come from a screen inside it; the move
    // also empties the member for the new one.
    if (contextMenuPopover_) {
        contextMenuPopover_->dismissPopoverAnimated(false);
        DeferredRelease::onMainLoop().keep(std::move(contextMenuPopover_));
    }
    auto wrapper = std::make_shared<MPRootIpad>(std::move(screen));
    contextMenuPopover_ = std::make_shared<PopoverController>(wrapper);
    wrapper->setPopoverController(contextMenuPopover_);
    contextMenuPopover_->setDidDismissHandler(
        this, [this](PopoverController& popover) { popoverControllerDidDismissPopover(popover); });
    // The frame of the cover is given in the coordinates of coverView_, so the arrow points at the
    // cover as long as artwork_ lies directly in that view.
    contextMenuPopover_->presentPopoverFromRect(artwork_->frame(), *coverView_, PopoverArrowAny, true);
}

// Kept to the next turn: the popover may be reporting from inside its own call.
void HVNowPlayingPad::popoverControllerDidDismissPopover(PopoverController& popover) {
    // A late report from a menu that has already been replaced does not match the member and must
    // not drop the new one.
    if (&popover != contextMenuPopover_.get()) return;
    DeferredRelease::onMainLoop().keep(std::move(contextMenuPopover_));
}

// ---- the cover and the stars

void HVNowPlayingPad::layoutMainArtwork() {
    if (!artwork_) return;
    // No automatic resizing: the frame is set by scaleMainArtwork alone, and a layout of the
    // parent would otherwise stretch it away from the two fixed sizes.
    artwork_->setAutoresizingMask(0);
    artwork_->setContentMode(ContentMode::ScaleAspectFit);
    LayerStyle& layer = artwork_->layer();
    layer.shadowOpacity = 0.5;
    layer.shadowOffset = {0, 2};
    layer.shadowRadius = 4;
    // The drawn layer with its shadow is kept as a bitmap, which spares working out the shadow for
    // each frame of an animation around it.
    layer.shouldRasterize = true;
}

void HVNowPlayingPad::scaleMainArtwork(bool large) {
    // Nothing is done when the size is already right. Without a cover the flag stays as it was, so
    // it does not claim a size that was not set.
    if (padArtworkIsLarge() == large || !artwork_) return;
    artwork_->setFrame(large ? kLargeArtwork : kSmallArtwork);
    padArtworkIsLarge() = large;
    layoutMainArtwork();
}

// The stars fade in as the cover shrinks to make room, and out as it grows
// back, in one animation of 0.2 s.
void HVNowPlayingPad::update_useTrackStat(HVPlayer* player, const KeyChange* change) {
    NowPlayingViewController::update_useTrackStat(player, change);
    if (!ratingStars_) return;
    // With rating in use the stars are shown and the cover gets scaleMainArtwork(false), the small
    // frame; without it, or with no player, the large one returns. The scaling is passed in as a
    // function so that it runs with the fade.
    bool use = player && player->useTrackStat();
    ratingStars_->setShownAnimated(use, [this, use] { scaleMainArtwork(!use); });
}

// ---- volume

// Players that only step their volume leave the slider as it was.
void HVNowPlayingPad::update_volFeatures(HVPlayer* player, const KeyChange*) {
    if (!volumeControl_) return;
    int level = volumeLevel(player);
    // At level 0 the slider stays visible but is disabled and stands at 0. At level 8 it is
    // enabled and follows syncSource, or goes to 0 when there is none. Any other level falls
    // through both branches.
    if (level == 0) {
        volumeControl_->setHidden(false);
        volumeControl_->setEnabled(false);
        volumeControl_->setValue(0);
    } else if (level == 8) {
        HVSyncedFeatures* source = syncSource();
        volumeControl_->setHidden(false);
        volumeControl_->setEnabled(true);
        volumeControl_->setValue(source ? source->volume() : 0, true);
    }
}

// ---- power and the group icons

// With no player (the last one gone) the button is off under the generic
// icons, which a family of no model falls back to, and no group shows.
void HVNowPlayingPad::update_power(HVPlayer* player, const KeyChange*) {
    if (!powerButton_) return;
    HVSyncedPlaylist* group = player ? player->syncedPlaylist() : nullptr;
    // A group counts from two players on and only while the synced controls are in use. A player
    // alone in its group gets the icons of its own model.
    bool grouped = useSyncedControls() && group && group->playerCount() >= 2;
    std::string family = grouped ? "group_power" : player ? player->model() : std::string();
    showGroupIcons(grouped ? player : nullptr);
    // This runs on each power report, so the pictures are looked up again only when the family has
    // changed. It precedes setMode, which then picks from the new states.
    if (family != powerIconName()) applyPowerIconFamily(family);
    powerButton_->setEnabled(useSyncedControls() || (player && player->isplayer()));
    HVSyncedFeatures* source = syncSource();
    int power = source ? source->power() : SwitchOff;
    // A group with some players on and some off reports SwitchMixed and is shown as on; no source
    // at all counts as off.
    bool on = power == SwitchMixed || power == SwitchOn;
    powerButton_->setMode(on ? "on" : "off");
    updatePowerText(player);
}

// Registers both modes again under the same names, with the action repeated because a state
// carries picture and action together. The family "group_power" asks for group_power_off.png and
// group_power_on.png, with the generic pictures as second choice. The name is stored last for the
// comparison in update_power.
void HVNowPlayingPad::applyPowerIconFamily(const std::string& family) {
    auto power = [this](Control& sender) { doPower(sender); };
    powerButton_->addStateWithMode("off", this, power, powerImage(family + "_off.png", "pad_power_off.png"));
    powerButton_->addStateWithMode("on", this, power, powerImage(family + "_on.png", "pad_power_on.png"));
    setPowerIconName(family);
}

// The first three players of the grouped player's group; none without one.
void HVNowPlayingPad::showGroupIcons(HVPlayer* grouped) {
    // A named empty list gives the reference below something to bind to that lasts to the end of
    // the method.
    const std::vector<HVPlayer*> none;
    // A player passed in must have a synced playlist, as it is used unchecked here; update_power
    // passes one only after testing its group.
    const std::vector<HVPlayer*>& players = grouped ? grouped->syncedPlaylist()->players() : none;
    ImageView* icons[] = {groupImage1_.get(), groupImage2_.get(), groupImage3_.get()};
    for (size_t index = 0; index < std::size(icons); ++index) {
        if (!icons[index]) continue;
        // With two players the first two icons are filled and the third is hidden; with five the
        // last two players have no icon. Hiding matters because an icon may still show a player
        // that has left.
        if (index < players.size()) {
            makeIcon4Player(players[index], *icons[index]);
        } else {
            icons[index]->setHidden(true);
        }
    }
}

void HVNowPlayingPad::makeIcon4Player(HVPlayer* player, ImageView& icon) {
    // Any state but SwitchOff takes the "on" picture. The name is built from the model, with the
    // generic power picture as second choice.
    std::string name = "i_" + player->model() + (player->power() != SwitchOff ? "_on.png" : "_off.png");
    icon.setImage(powerImage(name, "pad_power_off.png"));
    // Undoes the hiding by showGroupIcons from a time when the group was smaller.
    icon.setHidden(false);
    LayerStyle& layer = icon.layer();
    layer.shadowOpacity = 0.9;
    layer.shadowColor = kGroupIconShadow;
    layer.shadowOffset = {2, -2};
    layer.shadowRadius = 3;
}

}  // namespace hv
