/*
 * Builds and runs a full-screen now-playing view: the cover and its reflection at the back, a
 * circular pager above them, and two overlays of controls that a tap fades in or out. loadView
 * makes the views; viewDidLoad then wires the controls to the panel's commands, and the panel
 * reports back through the update_ methods. A pinch stores a scale mode in AppState, which
 * layoutCover reads again to size the cover. Orientation decides where the cover stands and
 * whether the bottom overlay stays on screen without the top one.
 */
#include "HVNowPlayingScreenSaver.h"

#include <algorithm>
#include <cmath>

#include "HVNPSaverLyrics.h"
#include "HVNPSaverPlaylist.h"
#include "HVNowPlayingPad.h"
#include "NPUIMultiStateButton.h"
#include "NPUIPageControl.h"
#include "NPUIPlaylist.h"
#include "NPUIProgressSliderPad.h"
#include "NPUISliderPad.h"
#include "NPUIStars.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/views/NPUIArtworkView.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Touch.h"

namespace hv {

namespace {

// The heights must contain the rows laid out below: the album line ends at 118 + 20 = 138 in the
// top overlay, the player's name at 114 + 22 = 136 in the bottom one.
constexpr double kTopOverlayHeight = 140;
constexpr double kBottomOverlayHeight = 140;
// The page dots stand this far above the bottom overlay.
constexpr double kDotsMargin = 8;
constexpr double kCoverMoveDuration = 0.2;
const Color kOverlayColor = Color::white(0, 0.6);

// Per mode (0, 1, 2): the pinch's scale that continues from it, and the image showing it.
double saverPinchScale(int mode) { return mode == 1 ? 1.0 : mode == 2 ? 1.5 : 2.0; }
const char* saverScalerImage(int mode) {
    return mode == 1 ? "1xBG64.png" : mode == 2 ? "2xBG64.png" : "fullscreenBG64.png";
}

// Scales the longer side to kSquare and keeps the proportions: 300 x 600 has ratio 2 and becomes
// kSquare / 2 wide and kSquare high. The width must not be zero; coverSize turns such images away
// first.
Size saverFitted(Size image) {
    double ratio = image.height / image.width;
    double side = HVNowPlayingScreenSaver::kSquare;
    return ratio > 1 ? Size{side / ratio, side} : Size{side, side * ratio};
}

std::shared_ptr<Label> saverLabel(const Rect& frame, double size, bool bold, TextAlignment alignment) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size));
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

// With an image the text serves as accessibility label alone; without one it is the visible title
// too.
std::shared_ptr<Button> saverButton(const Rect& frame, const std::string& label, const char* image) {
    auto button = std::make_shared<Button>(frame);
    if (image) {
        button->setImage(DrawableImage::imageNamed(image), StateNormal);
    } else {
        button->setTitle(label, StateNormal);
        button->setTitleColor(Color::whiteColor(), StateNormal);
    }
    button->setAccessibilityLabel(label);
    return button;
}

}  // namespace

// The panel owns the screen saver through a shared pointer, so the way back is weak; otherwise the
// two would keep each other alive. The two delayed hides look up their overlay when they fire,
// which is why they can be set up here, before loadView has made the overlays.
HVNowPlayingScreenSaver::HVNowPlayingScreenSaver(std::weak_ptr<NowPlayingViewController> panel)
    : panel_(std::move(panel)),
      hideTop_([this] { topOverlay_->setHidden(true); }),
      hideBottom_([this] { bottomOverlay_->setHidden(true); }) {
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

HVNowPlayingScreenSaver::~HVNowPlayingScreenSaver() = default;

// ---- the views (the screen saver's interface file, as code)

void HVNowPlayingScreenSaver::loadView() {
    // Subviews are added from back to front: cover, pager, dots, scaler image, overlays. The cover
    // has to lie behind the scroll view, whose first page is clear and lets it show through.
    auto main = std::make_shared<View>(Screen::mainScreen().bounds());
    main->setBackgroundColor(Color::black());
    main->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    main->setAccessibilityLabel("Screen Saver");
    bigImage_ = std::make_shared<ImageView>();
    bigImage_->setContentMode(ContentMode::ScaleToFill);
    main->addSubview(bigImage_);
    scrollView_ = std::make_shared<ScrollView>();
    scrollView_->setAccessibilityLabel("Screen Saver Pages");
    main->addSubview(scrollView_);
    pageControl_ = std::make_shared<NPUIPageControl>();
    main->addSubview(pageControl_);
    scalerOverlay_ = std::make_shared<ImageView>();
    scalerOverlay_->setHidden(true);
    main->addSubview(scalerOverlay_);
    makeOverlays(*main);
    setView(main);
}

void HVNowPlayingScreenSaver::makeOverlays(View& main) {
    makeTopOverlay();
    makeBottomOverlay();
    for (View* overlay : {topOverlay_.get(), bottomOverlay_.get()}) overlay->setBackgroundColor(kOverlayColor);
    main.addSubview(topOverlay_);
    main.addSubview(bottomOverlay_);
}

void HVNowPlayingScreenSaver::makeTopOverlay() {
    topOverlay_ = std::make_shared<View>(overlayFrame(0, kTopOverlayHeight));
    topOverlay_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleBottomMargin);
    closeButton_ = saverButton({10, 28, 80, 36}, StringTable::text("DONE", "Done"), nullptr);
    ratingStars_ = std::make_shared<NPUIStars>();
    // The stars bring their own size, so it is read before the frame is set, and only their
    // position is computed here.
    Size stars = ratingStars_->frame().size;
    ratingStars_->setFrame({(kSquare - stars.width) / 2, 31, stars.width, stars.height});
    ratingStars_->setInverted(true);
    playersButton_ = saverButton({kSquare - 200, 28, 90, 36}, StringTable::text("PLAYERS", "Players"), nullptr);
    playlistButton_ = saverButton({kSquare - 100, 28, 90, 36}, StringTable::text("PLAYLIST", "Playlist"), nullptr);
    // The texts run the whole width under the buttons and the stars.
    track_ = saverLabel({20, 72, kSquare - 40, 26}, 22, true, TextAlignment::Center);
    artist_ = saverLabel({20, 98, kSquare - 40, 20}, 17, false, TextAlignment::Center);
    album_ = saverLabel({20, 118, kSquare - 40, 20}, 17, false, TextAlignment::Center);
    for (const std::shared_ptr<View>& view :
         std::initializer_list<std::shared_ptr<View>>{closeButton_, ratingStars_, playersButton_, playlistButton_,
                                                      track_, artist_, album_})
        topOverlay_->addSubview(view);
}

// Three rows: the position with its times; repeat and shuffle, the
// transport and the volume; the player's name and the track count.
void HVNowPlayingScreenSaver::makeBottomOverlay() {
    // The flexible top margin keeps this overlay at the bottom edge after a turn, while the side
    // margins keep it centred. The controls of the middle row share the centre line y = 76, for
    // example 52 + 48 / 2 for repeat and 44 + 64 / 2 for the transport.
    bottomOverlay_ =
        std::make_shared<View>(overlayFrame(Screen::mainScreen().bounds().height() - kBottomOverlayHeight,
                                            kBottomOverlayHeight));
    bottomOverlay_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    elapsed_ = saverLabel({120, 4, 70, 30}, 15, true, TextAlignment::Right);
    progressBar_ = std::make_shared<NPUIProgressSliderPad>(Rect{200, 4, kSquare - 400, 30});
    duration_ = saverLabel({kSquare - 190, 4, 70, 30}, 15, true, TextAlignment::Left);
    repeatButton_ = std::make_shared<NPUIMultiStateButton>(Rect{30, 52, 48, 48});
    shuffleButton_ = std::make_shared<NPUIMultiStateButton>(Rect{90, 52, 48, 48});
    makeTransport();
    makeVolumeSteps();
    playerName_ = saverLabel({30, 114, 300, 22}, 15, false, TextAlignment::Left);
    xOfY_ = saverLabel({kSquare - 330, 114, 300, 22}, 15, false, TextAlignment::Right);
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{
             elapsed_, progressBar_, duration_, repeatButton_, shuffleButton_, transport_, volumeDown_, volumeSlider_,
             volumeUp_, playerName_, xOfY_})
        bottomOverlay_->addSubview(view);
}

// The overlays lie over the cover's column, as wide as its square and
// centred as it is: what they hold stays on the cover as the screen turns.
Rect HVNowPlayingScreenSaver::overlayFrame(double top, double height) {
    // Equal margins on both sides: on a screen 200 points wider than kSquare the overlay starts at
    // x = 100.
    return {(Screen::mainScreen().bounds().width() - kSquare) / 2, top, kSquare, height};
}

// Previous, play and next stand in a box of their own in the middle.
void HVNowPlayingScreenSaver::makeTransport() {
    // The width comes to 3 * 64 + 2 * 28 = 248, which puts the buttons at x = 0, 92 and 184. A
    // change of button size or gap moves them and recentres the box without further edits.
    constexpr double kButton = 64, kGap = 28, kWidth = 3 * kButton + 2 * kGap;
    transport_ = std::make_shared<View>(Rect{(kSquare - kWidth) / 2, 44, kWidth, kButton});
    skipPrev_ = saverButton({0, 0, kButton, kButton}, StringTable::text("PREVIOUS", "Previous"), "saver_prev.png");
    modeButton_ = std::make_shared<NPUIMultiStateButton>(Rect{kButton + kGap, 0, kButton, kButton});
    skipNext_ = saverButton({kWidth - kButton, 0, kButton, kButton}, StringTable::text("NEXT", "Next"),
                            "saver_next.png");
    for (const std::shared_ptr<View>& button : std::initializer_list<std::shared_ptr<View>>{skipPrev_, modeButton_, skipNext_})
        transport_->addSubview(button);
}

// The step buttons keep clear of the slider's thumb at either end, and
// the group fits beside the transport.
void HVNowPlayingScreenSaver::makeVolumeSteps() {
    // Measured from the right edge, the group covers 248 to 14 points, with gaps of 12 on both
    // sides of the slider. The transport ends at kSquare / 2 + 124, so the two stay apart as long
    // as kSquare is at least 744.
    volumeDown_ = saverButton({kSquare - 248, 56, 40, 40}, StringTable::text("VOLUME_DOWN", "Volume Down"),
                              "saver_volume_down.png");
    volumeSlider_ = std::make_shared<NPUISliderPad>(Rect{kSquare - 196, 61, 130, 30});
    volumeSlider_->setRange(0, 100);
    volumeUp_ =
        saverButton({kSquare - 54, 56, 40, 40}, StringTable::text("VOLUME_UP", "Volume Up"), "saver_volume_up.png");
}

// ---- set-up

void HVNowPlayingScreenSaver::viewDidLoad() {
    // The top overlay gets no recognizer of its own, so a tap on its bare background toggles
    // nothing, whereas one on the bottom overlay's background does.
    for (View* tapped : {bottomOverlay_.get(), static_cast<View*>(bigImage_.get()),
                         static_cast<View*>(scrollView_.get()), &view()})
        addToggleTap(*tapped);
    connectControls();
    setUpButtonModes();
    auto self = std::static_pointer_cast<HVNowPlayingScreenSaver>(shared_from_this());
    auto panel = this->panel();
    // Made here rather than in loadView and inserted at index 0, which puts the reflection behind
    // the cover and everything else.
    mirrorImage_ = std::make_shared<NPUIArtworkView>(Rect{0, kReflectionTop, kSquare, kSquare});
    mirrorImage_->setFlipped(true);
    mirrorImage_->setAccessibilityLabel("Reflection");
    view().insertSubview(mirrorImage_, 0);
    if (panel) {
        // The panel gets the play button and the three text labels themselves; no update_ method
        // here writes to them.
        panel->setLandscapeMode(modeButton_);
        panel->setLandscapeTitle(track_);
        panel->setLandscapeAlbum(album_);
        panel->setLandscapeArtist(artist_);
        mirrorImage_->setImage(panel->currentImage());
        bigImage_->setImage(panel->currentImage());
    }
    pinchGR_ = std::make_shared<PinchGestureRecognizer>();
    Selector<void(GestureRecognizer&)> pinched([this](GestureRecognizer& pinch) { doPinch(pinch); }, watch(this));
    pinchGR_->addTarget([pinched](GestureRecognizer& pinch) { pinched(pinch); });
    // Starts the recognizer at the scale that stands for the stored mode; doPinch sets it again
    // whenever a pinch begins.
    pinchGR_->setScale(saverPinchScale(storedMode()));
    scrollView_->addGestureRecognizer(pinchGR_);
    closeButton_->addTarget(this, &HVNowPlayingScreenSaver::dismissMe, TouchUpInside);
    playlistButton_->addTarget(this, [this](Control& sender) { showPlaylistScreen(sender); }, TouchUpInside);
    playersButton_->addTarget(this, [this](Control& sender) { showMultiPlayerScreen(sender); }, TouchUpInside);
    // From here on the panel can call the update_ methods. It has to come before update_all at the
    // end, which has the panel report its present state to the controls.
    if (panel) panel->setDelegate(std::weak_ptr<HVNowPlayingDelegate>(self));
    // The order matters: loadPagesView sizes new pages by the scroll view's bounds, so the frame
    // must be set first. This call also moves the content offset while the scroll view has no
    // delegate yet, so scrollViewDidScroll can't run with pages_ still empty.
    layoutPagedArea();
    loadPagesView();
    // The image is the one already set, so without enforce the call would return early and the
    // cover would never get its first frame.
    update_artwork(bigImage_->image(), true);
    if (panel) panel->update_all();
}

// A tap toggles the overlays where it falls on its own view, so one on a
// button, a slider or a page's content does only what that does.
void HVNowPlayingScreenSaver::addToggleTap(View& tapped) {
    Selector<void(GestureRecognizer&)> toggled([this](GestureRecognizer&) { toggleOverlays(); }, watch(this));
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([toggled](GestureRecognizer& recognizer) { toggled(recognizer); });
    // Touches still reach the views beneath the recognizer, so controls and page contents go on
    // working.
    tap->setCancelsTouchesInView(false);
    tap->setShouldReceiveTouch(
        [this](GestureRecognizer& recognizer, const Touch& touch) { return tapIsOnItsView(recognizer, touch); });
    tapped.setUserInteractionEnabled(true);
    tapped.addGestureRecognizer(tap);
}

// Compares the deepest view under the finger with the one the recognizer is attached to. Since
// four views carry a toggle tap and some lie inside others, this also keeps one tap from toggling
// twice and so cancelling itself. A point that hits no view is accepted.
bool HVNowPlayingScreenSaver::tapIsOnItsView(GestureRecognizer& tap, const Touch& touch) {
    View* hit = view().hitTest(touch.locationInView(&view()));
    return !hit || hit == tap.view();
}

// Without a panel the controls stay unconnected. The commands go straight to the panel; the
// resulting state comes back through the update_ methods rather than being set here.
void HVNowPlayingScreenSaver::connectControls() {
    auto panel = this->panel();
    if (!panel) return;
    NowPlayingViewController* target = panel.get();
    // Both buttons call the same doSkip, so the tag, 1 for next and 2 for previous, marks which
    // one was pressed.
    skipNext_->setTag(1);
    skipPrev_->setTag(2);
    skipNext_->addTarget<NowPlayingViewController>(target, &NowPlayingViewController::doSkip, TouchUpInside);
    skipPrev_->addTarget<NowPlayingViewController>(target, &NowPlayingViewController::doSkip, TouchUpInside);
    volumeSlider_->addTarget<NowPlayingViewController>(target, &NowPlayingViewController::doVolume, ValueChanged);
    volumeSlider_->visualize(0, true);
    volumeSlider_->setAccessibilityLabel(StringTable::text("VOLUME", "Volume"));
    // Seeks when the finger lifts, not during the drag, unlike the volume slider, which reports
    // every change of value. The volume step buttons below act as soon as they are touched.
    progressBar_->addTarget<NowPlayingViewController>(target, &NowPlayingViewController::gotoTime, TouchUpInside);
    progressBar_->visualize(0, true);
    progressBar_->setAccessibilityLabel(StringTable::text("PROGRESS_BAR", "Progress Bar"));
    ratingStars_->setTarget(target, [target](NPUIStars& stars) { target->starsSelected(stars); });
    volumeUp_->addTarget<NowPlayingViewController>(target, &NowPlayingViewController::doVolumeUp, TouchDown);
    volumeDown_->addTarget<NowPlayingViewController>(target, &NowPlayingViewController::doVolumeDown, TouchDown);
}

// The mode names are keys: update_repeat_state and update_shuffle_state pass the panel's string
// straight to setMode, so a name changed here must change in what the panel sends as well. The
// further mode "custom" is added later by the two custom-image methods.
void HVNowPlayingScreenSaver::setUpButtonModes() {
    auto panel = this->panel();
    if (!panel) return;
    NowPlayingViewController* target = panel.get();
    auto playPause = [target](Control& sender) { target->doPlayPause(sender); };
    modeButton_->addStateWithMode("play", target, playPause, DrawableImage::imageNamed("PlayHDD.png"));
    modeButton_->addStateWithMode("pause", target, playPause, DrawableImage::imageNamed("PauseHDD.png"));
    modeButton_->setMode("play");
    modeButton_->setAccessibilityLabel(StringTable::text("PLAY", "Play"));
    auto repeat = [target](Control& sender) { target->doRepeat(sender); };
    repeatButton_->addStateWithMode("none", target, repeat, DrawableImage::imageNamed("repeat_off.png"));
    repeatButton_->addStateWithMode("song", target, repeat, DrawableImage::imageNamed("repeat_on_1.png"));
    repeatButton_->addStateWithMode("playlist", target, repeat, DrawableImage::imageNamed("repeat_on.png"));
    auto shuffle = [target](Control& sender) { target->doShuffle(sender); };
    shuffleButton_->addStateWithMode("none", target, shuffle, DrawableImage::imageNamed("shuffle_off.png"));
    shuffleButton_->addStateWithMode("albums", target, shuffle, DrawableImage::imageNamed("shuffle_on_disc.png"));
    shuffleButton_->addStateWithMode("songs", target, shuffle, DrawableImage::imageNamed("shuffle_on.png"));
}

// ---- life cycle

void HVNowPlayingScreenSaver::viewWillAppear(bool animated) {
    // A hide still pending from the last time on screen could otherwise fire after the overlays
    // have been shown again.
    hideTop_.cancel();
    hideBottom_.cancel();
    topOverlay_->setHidden(true);
    SharedApplication::shared().setStatusBarHidden(true, true);
    // In portrait the bottom overlay has room beneath the cover and is left as it is; in landscape
    // it would lie over the cover.
    if (landscape()) bottomOverlay_->setHidden(true);
    // The pages are views placed in the scroll view by hand, so their appearance calls are passed
    // on from here, to the pages out of sight too.
    for (auto& page : pages_) page->viewWillAppear(animated);
    // Read once per appearance: a change of party mode while the screen saver is up takes effect
    // the next time it appears.
    bool enabled = !BVSPartyMode::blockPlay();
    repeatButton_->setEnabled(enabled);
    shuffleButton_->setEnabled(enabled);
}

void HVNowPlayingScreenSaver::viewDidAppear(bool animated) {
    for (auto& page : pages_) page->viewDidAppear(animated);
}

void HVNowPlayingScreenSaver::viewWillDisappear(bool animated) {
    for (auto& page : pages_) page->viewWillDisappear(animated);
    SharedApplication::shared().setStatusBarHidden(false, true);
}

void HVNowPlayingScreenSaver::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double) {
    bool toLandscape = isLandscape(orientation);
    // With the top overlay showing, both overlays are up and stay up through the turn. Otherwise
    // the bottom one follows the orientation: it fades out for landscape and comes back for
    // portrait.
    if (topOverlay_->isHidden() || hideTop_.isPending()) {
        if (toLandscape) {
            Animator::animate(kOverlayFade, [this] { bottomOverlay_->setAlpha(0); });
            hideBottom_.schedule(kOverlayFade);
        } else {
            // The cancel must come first, or a hide scheduled by an earlier turn to landscape
            // would take the overlay away again once it has faded in. Alpha goes to 0 before it is
            // unhidden so that it doesn't flash up at full strength.
            hideBottom_.cancel();
            bottomOverlay_->setAlpha(0);
            bottomOverlay_->setHidden(false);
            Animator::animate(Screen::kRotationDuration, [this] { bottomOverlay_->setAlpha(1); });
        }
    }
    // The paged area and the cover have different places in the two orientations. Enforced,
    // because the image itself hasn't changed.
    layoutPagedArea();
    update_artwork(bigImage_->image(), true);
}

void HVNowPlayingScreenSaver::dismissMe() {
    SharedApplication::shared().setStatusBarHidden(false, true);
    dismissModalViewControllerAnimated(true);
}

// Returns true to report the escape gesture as handled.
bool HVNowPlayingScreenSaver::performEscape() {
    dismissMe();
    return true;
}

// The popover methods belong to HVNowPlayingPad, not to the base class the panel is held as, hence
// the cast; with another kind of panel, or none, the button does nothing.
void HVNowPlayingScreenSaver::showPlaylistScreen(View& sender) {
    auto* pad = dynamic_cast<HVNowPlayingPad*>(panel().get());
    if (pad) pad->showPlaylistScreenInView(view(), frameInView(sender));
}

void HVNowPlayingScreenSaver::showMultiPlayerScreen(View& sender) {
    auto* pad = dynamic_cast<HVNowPlayingPad*>(panel().get());
    if (pad) pad->showMultiPlayerScreenInView(view(), frameInView(sender));
}

// The sender's frame is in its overlay's coordinates, but the popover is anchored in the whole
// view. With the overlay starting at x = 100, a button at x = 10 is reported at 110. A sender
// without a superview gives its frame unconverted.
Rect HVNowPlayingScreenSaver::frameInView(View& sender) {
    return sender.superview() ? sender.superview()->convertRectTo(sender.frame(), &view()) : sender.frame();
}

bool HVNowPlayingScreenSaver::landscape() const { return isLandscape(interfaceOrientation()); }

// ---- overlays

void HVNowPlayingScreenSaver::toggleOverlays() {
    // An overlay on its way out counts as hidden: the tap brings it back.
    bool hidden = topOverlay_->isHidden() || hideTop_.isPending();
    if (hidden) return showOverlays(landscape());
    hideOverlays(landscape());
}

// withBottom is true in landscape, where the bottom overlay was hidden and must fade in from 0. In
// portrait it is already on screen, and setting it to 0 would make it blink. Cancelling both hides
// first lets a tap during a fade-out bring the overlays back for good.
void HVNowPlayingScreenSaver::showOverlays(bool withBottom) {
    hideTop_.cancel();
    hideBottom_.cancel();
    topOverlay_->setAlpha(0);
    if (withBottom) bottomOverlay_->setAlpha(0);
    topOverlay_->setHidden(false);
    bottomOverlay_->setHidden(false);
    Animator::animate(kOverlayFade, [this] {
        topOverlay_->setAlpha(1);
        bottomOverlay_->setAlpha(1);
    });
    SharedApplication::shared().setStatusBarHidden(false, true);
}

// The fade only lowers alpha; the views are hidden by the scheduled calls once it is over, since
// hiding them at once would cut it short. Until then hideTop_ is pending, which toggleOverlays and
// the rotation code count as hidden.
void HVNowPlayingScreenSaver::hideOverlays(bool withBottom) {
    Animator::animate(kOverlayFade, [this, withBottom] {
        topOverlay_->setAlpha(0);
        if (withBottom) bottomOverlay_->setAlpha(0);
    });
    SharedApplication::shared().setStatusBarHidden(true, true);
    hideTop_.schedule(kOverlayFade);
    if (withBottom) hideBottom_.schedule(kOverlayFade);
}

// ---- the cover

int HVNowPlayingScreenSaver::storedMode() { return AppState::get(Value(kScaleKey)).intValue(); }

// Mode 1 shows the image at its own size and shrinks it once its longer side reaches kSquare. Mode
// 2 takes the largest whole multiple that fits: a longer side of 0.4 kSquare gives floor(2.5) = 2,
// so 0.8 kSquare, and one above kSquare gives 0 and is fitted instead. Any other mode fits the
// image to the square. The negated tests also turn away NaN, and an empty size keeps the divisions
// from meeting zero.
Size HVNowPlayingScreenSaver::coverSize(Size image, int mode) {
    if (!(image.width > 0) || !(image.height > 0)) return {};
    double longer = std::max(image.width, image.height);
    if (mode == 1) return longer >= kSquare ? saverFitted(image) : image;
    if (mode == 2) {
        double times = std::floor(kSquare / longer);
        return times > 0 ? Size{image.width * times, image.height * times} : saverFitted(image);
    }
    return saverFitted(image);
}

// Before the view is loaded there is no image view to compare with or set. Images are compared by
// pointer, so the same object reported again costs no layout; callers that changed the mode or the
// orientation pass enforce.
void HVNowPlayingScreenSaver::update_artwork(const std::shared_ptr<DrawableImage>& image, bool enforce) {
    if (!isViewLoaded()) return;
    if (!enforce && image == bigImage_->image()) return;
    bigImage_->setImage(image);
    mirrorImage_->setImage(image);
    layoutCover(image);
}

// A null image gives a zero size, and the cover shrinks to nothing. The block captures locals by
// reference, so it relies on being run before this method returns.
void HVNowPlayingScreenSaver::layoutCover(const std::shared_ptr<DrawableImage>& image) {
    Size size = image ? coverSize(image->size(), storedMode()) : Size{};
    bool portrait = !landscape();
    Animator::animate(kCoverMoveDuration, [&] {
        double left = (kSquare - size.width) / 2;
        if (portrait) {
            mirrorImage_->setFrame({left, kReflectionTop, size.width, size.height});
            // The cover's lower edge stays at kPortraitTop + kSquare whatever its height, so a
            // small cover stands on the same line as a large one, with the reflection starting at
            // its own fixed top.
            bigImage_->setFrame({left, kPortraitTop + kSquare - size.height, size.width, size.height});
        } else {
            // Landscape centres the cover both ways in its square and leaves the reflection's
            // frame alone.
            bigImage_->setFrame({kLandscapeLeft + left, (kSquare - size.height) / 2, size.width, size.height});
        }
    });
}

// ---- the pinch

void HVNowPlayingScreenSaver::doPinch(GestureRecognizer& recognizer) {
    // The cast holds because pinchGR_ is the one recognizer whose target calls this method.
    auto& pinch = static_cast<PinchGestureRecognizer&>(recognizer);
    switch (pinch.state()) {
        case GestureState::Began:
            pinchMode_ = storedMode();
            if (pinchMode_ >= 0 && pinchMode_ <= 2) {
                showScaler(pinchMode_);
                // Resetting the scale makes the gesture continue from the present mode, so fingers
                // that haven't moved yet change nothing.
                pinch.setScale(saverPinchScale(pinchMode_));
            }
            scalerOverlay_->setHidden(false);
            return;
        case GestureState::Ended: scalerOverlay_->setHidden(true); return;
        default: break;
    }
    // Undoes saverPinchScale: 1.0 gives step 1, 1.5 gives 2 and 2.0 gives 3, and step % 3 turns
    // these into modes 1, 2 and 0. A scale of 0.9 gives step 0 and 2.5 gives 4; both are out of
    // range and leave the mode as it was.
    int step = int(pinch.scale() * 2 - 1);
    if (step >= 1 && step <= 3) {
        pinchMode_ = step % 3;
        showScaler(pinchMode_);
    }
    // Must be stored before update_artwork, because layoutCover takes the mode from AppState and
    // not from pinchMode_.
    AppState::add(Value(pinchMode_), Value(kScaleKey));
    update_artwork(bigImage_->image(), true);
}

void HVNowPlayingScreenSaver::showScaler(int mode) {
    auto image = DrawableImage::imageNamed(saverScalerImage(mode));
    scalerOverlay_->setImage(image);
    Size size = image ? image->size() : Size{};
    // The scroll view and the scaler image are siblings, so the frame can be used without
    // conversion. A missing image gives an empty frame at the centre.
    Rect area = scrollView_->frame();
    scalerOverlay_->setFrame({area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height});
}

// ---- the pages

void HVNowPlayingScreenSaver::loadPagesView() {
    // The first page is an empty, clear view that lets the cover behind the scroll view show. It
    // takes no touches, which leaves taps there to the scroll view's own recognizer.
    auto cover = std::make_shared<ViewController>();
    cover->view().setBackgroundColor(Color::clear());
    cover->view().setUserInteractionEnabled(false);
    auto panel = this->panel();
    auto playlist = panel ? std::dynamic_pointer_cast<NPUIPlaylist>(panel->playlistPage()) : nullptr;
    pages_ = {cover, std::make_shared<HVNPSaverPlaylist>(playlist), std::make_shared<HVNPSaverLyrics>()};
    scrollView_->setPagingEnabled(true);
    // Two slots more than there are pages, one at either end, so that scrolling past the last page
    // finds the first and the other way round. Slot -1 is at x = 0 and page 0 at x = kSquare,
    // hence the kSquare added to positions throughout.
    scrollView_->setContentSize({kSquare * (kNumPages + 2), kSquare});
    scrollView_->setScrollsToTop(true);
    // Set only after pages_ is filled, since scrollViewDidScroll indexes it.
    scrollView_->setDelegate(std::static_pointer_cast<HVNowPlayingScreenSaver>(shared_from_this()));
    for (int page = 0; page < kNumPages; ++page) loadScrollViewWithPage(page);
    pageControl_->setNumberOfPages(kNumPages);
    pageControl_->setCurrentPage(0);
    pageControl_->setPageViewControllers(pages_);
    scrollView_->setContentOffset({kSquare, 0});
}

void HVNowPlayingScreenSaver::layoutPagedArea() {
    // Both areas are kSquare wide, so the pages keep their frames and their slots through a turn.
    Rect area = landscape() ? Rect{kLandscapeLeft, 0, kSquare, kSquare} : Rect{0, kPortraitTop, kSquare, kSquare};
    scrollView_->setFrame(area);
    // Above the bottom overlay, which in landscape lies over the paged area.
    double bottom = std::min(area.maxY(), view().bounds().height() - kBottomOverlayHeight) - kDotsMargin;
    pageControl_->setFrame({area.midX() - 60, bottom - 20, 120, 20});
    // Puts the current page back at its home position, even if a turn came in the middle of a
    // scroll.
    int page = pageControl_->currentPage();
    scrollView_->setContentOffset({area.width() * page + kSquare, 0});
}

// Takes a slot, not a page index, from -2 to kNumPages + 1, and ignores others. With three pages,
// slot -1 holds page 2 and slot 3 page 0. A page has a single view, so filling a wrap slot moves
// that view away from its home slot.
void HVNowPlayingScreenSaver::loadScrollViewWithPage(int page) {
    if (page < -2 || page >= kNumPages + 2 || pages_.empty()) return;
    ViewController& controller = *pages_[size_t((page + kNumPages) % kNumPages)];
    View& shown = controller.view();
    bool placed = shown.superview() == scrollView_.get();
    Size size = placed ? shown.frame().size : scrollView_->bounds().size;
    shown.setFrame({size.width * page + kSquare, 0, size.width, size.height});
    if (!placed) scrollView_->addSubview(controller.viewPointer());
}

// Null until the pages are loaded.
ViewController* HVNowPlayingScreenSaver::getCurrentPage() const {
    int page = pageControl_ ? pageControl_->currentPage() : 0;
    return page >= 0 && size_t(page) < pages_.size() ? pages_[size_t(page)].get() : nullptr;
}

void HVNowPlayingScreenSaver::scrollViewDidScroll(ScrollView& scroll) {
    Accessibility::postLayoutChanged();
    double width = scroll.bounds().width();
    if (!(width > 0)) return;
    // Rounds to the nearest slot. With a width of kSquare, an offset of 1.4 kSquare gives
    // floor(-0.1) + 1 = 0, one of 1.5 kSquare gives 1, and one of 0 gives -1, the wrap slot of the
    // last page.
    int nearest = int(std::floor((scroll.contentOffset().x - kSquare - width / 2) / width)) + 1;
    if (nearest > kNumPages + 1 || nearest < -1) return;
    int page = (nearest + kNumPages) % kNumPages;
    int current = pageControl_->currentPage();
    // Runs once per change of page, as the page control is updated right after; further scroll
    // events within the same page skip it.
    if (page != current) {
        pages_[size_t(page)]->viewWillAppear(true);
        pages_[size_t(current)]->viewWillDisappear(true);
    }
    pageControl_->setCurrentPage(page);
    // Fills the slot in view and its two neighbours. With three pages these are three different
    // pages, so no view is wanted in two slots at once. A neighbour beyond the range is ignored by
    // loadScrollViewWithPage.
    for (int slot = nearest - 1; slot <= nearest + 1; ++slot) loadScrollViewWithPage(slot);
}

// Come to rest on a wrap slot, the page goes home so that the circle can be
// scrolled on either way.
void HVNowPlayingScreenSaver::scrollViewDidEndDecelerating(ScrollView& scroll) {
    double width = scroll.bounds().width(), x = scroll.contentOffset().x;
    // Strictly between the two wrap slots there is nothing to do. With three pages of width
    // kSquare, resting at 4 kSquare is slot 3, which shows page 0, whose home is kSquare.
    if (x > 0 && x < width * kNumPages + kSquare) return;
    int page = pageControl_->currentPage();
    View& shown = pages_[size_t(page)]->view();
    double home = width * page + kSquare;
    // The view moves before the offset does, so the jump lands on the same content and can't be
    // seen.
    shown.setFrame({home, 0, shown.frame().width(), shown.frame().height()});
    scroll.setContentOffset({home, 0});
}

// ---- what the panel tells it

void HVNowPlayingScreenSaver::update_volume(float volume) {
    // The panel may report before the view is loaded, hence the null test here and in the methods
    // below. An equal value is skipped, so the slider isn't animated to where it already stands.
    if (volumeSlider_ && volumeSlider_->value() != volume) volumeSlider_->setValue(volume, true);
}

void HVNowPlayingScreenSaver::update_rating(float rating) {
    if (ratingStars_ && ratingStars_->value() != rating) ratingStars_->setValue(rating);
}

void HVNowPlayingScreenSaver::update_use_rating(bool use) {
    if (ratingStars_) ratingStars_->setHidden(!use);
}

void HVNowPlayingScreenSaver::update_player_name(const std::string& name) {
    if (playerName_ && playerName_->text() != name) playerName_->setText(name);
}

void HVNowPlayingScreenSaver::update_elapsed(int seconds) {
    // Kept even when there is no view yet. The progress bar's test covers the time label as well,
    // since makeBottomOverlay makes both.
    elapsedSeconds_ = seconds;
    if (!progressBar_) return;
    progressBar_->setValue(seconds, true);
    elapsed_->setText(HVTimeFormatter::playTimeString(seconds));
}

void HVNowPlayingScreenSaver::update_duration(int seconds) {
    durationSeconds_ = seconds;
    if (!progressBar_) return;
    // The slider runs in seconds, so the duration is its upper end and update_elapsed can set its
    // value directly.
    progressBar_->setRange(progressBar_->minimumValue(), seconds);
    duration_->setText(HVTimeFormatter::playTimeString(seconds));
}

void HVNowPlayingScreenSaver::update_tracks_string(const std::string& text) {
    if (xOfY_ && xOfY_->text() != text) xOfY_->setText(text);
}

void HVNowPlayingScreenSaver::update_repeat_state(const std::string& mode) {
    if (repeatButton_) repeatButton_->setMode(mode);
}

void HVNowPlayingScreenSaver::update_shuffle_state(const std::string& mode) {
    if (shuffleButton_) shuffleButton_->setMode(mode);
}

// The "custom" mode exists on the button only once this has been called. It keeps the doRepeat
// command of the other modes and differs in its image.
void HVNowPlayingScreenSaver::update_repeat_custom_image(const std::shared_ptr<DrawableImage>& image) {
    auto panel = this->panel();
    if (!repeatButton_ || !panel) return;
    NowPlayingViewController* target = panel.get();
    repeatButton_->addStateWithMode("custom", target, [target](Control& sender) { target->doRepeat(sender); }, image);
}

void HVNowPlayingScreenSaver::update_shuffle_custom_image(const std::shared_ptr<DrawableImage>& image) {
    auto panel = this->panel();
    if (!shuffleButton_ || !panel) return;
    NowPlayingViewController* target = panel.get();
    shuffleButton_->addStateWithMode("custom", target, [target](Control& sender) { target->doShuffle(sender); },
                                     image);
}

}  // namespace hv
