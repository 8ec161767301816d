/*
 * Builds the now-playing panel's view tree in code and registers the builder under the name it is
 * asked for by. The builder makes the root view, has the cover, the texts and the controls added
 * in turn, and connects the root last. Below the root, each view goes through one helper that adds
 * it to its parent and connects it to the owner, so the outlet's name string ties a view to its
 * owner. Frames are in the parent's coordinates, and a view added later lies over its earlier
 * siblings.
 */
#include "NowPlayingInterfaceFiles.h"

#include "HVNowPlayingPad.h"
#include "NPUIMultiStateButton.h"
#include "NPUIProgressSliderPad.h"
#include "NPUISliderPad.h"
#include "NPUIStars.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"

namespace hv {

namespace {

const Color kPanelText = Color::rgb255(20, 30, 45);
const Color kPanelDimText = Color::rgb255(80, 90, 105);

// Returns the view with its own type, so that a caller can go on setting it up or put further
// views into it, as padCover does with the cover.
template <class V>
std::shared_ptr<V> padOutlet(InterfaceFileOwner& owner, View& parent, const char* name, std::shared_ptr<V> view) {
    parent.addSubview(view);
    owner.connectOutlet(name, view);
    return view;
}

std::shared_ptr<Label> padLabel(const Rect& frame, double size, const Color& colour, bool bold = false) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size));
    label->setTextColor(colour);
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

std::shared_ptr<Button> padImageButton(const Rect& frame, const char* image) {
    auto button = std::make_shared<Button>(frame);
    button->setImage(DrawableImage::imageNamed(image), StateNormal);
    return button;
}

// The spoken text is separate from the title, which is short to fit the button: "Players" is
// spoken as "MultiPlayer Control".
std::shared_ptr<Button> padTextButton(const Rect& frame, const char* title, const char* spoken) {
    auto button = std::make_shared<Button>(frame, ButtonType::RoundedRect);
    button->setTitle(title, StateNormal);
    button->setAccessibilityLabel(spoken);
    return button;
}

// The cover with the rating stars under it, the group icons at its side
// and the level overlay over it.
void padCover(InterfaceFileOwner& owner, View& panel) {
    auto cover = padOutlet(owner, panel, "coverView", std::make_shared<View>(Rect{0, 0, 240, 196}));
    auto artwork = padOutlet(owner, *cover, "artwork", std::make_shared<HVImageControl>(HVNowPlayingPad::kLargeArtwork));
    artwork->setAccessibilityLabel("Cover");
    auto stars = padOutlet(owner, *cover, "ratingStars", std::make_shared<NPUIStars>());
    // Five stars of 40 make 200, so x 20 centres them in the 240 wide cover; 165 + 30 = 195 keeps
    // them within its height of 196.
    stars->setFrame({20, 165, NPUIStars::kStars * NPUIStars::kStarWidth, NPUIStars::kStarHeight});
    // Hidden from the start, so isShowing() is false and the first setShownAnimated(true) fades in
    // from alpha 0.
    stars->setHidden(true);
    const char* icons[] = {"groupImage1", "groupImage2", "groupImage3"};
    for (int index = 0; index < 3; ++index) {
        // Tops at 14, 40 and 66: icons 20 high with gaps of 6.
        auto icon = padOutlet(owner, *cover, icons[index], std::make_shared<ImageView>(Rect{212, 14.0 + 26 * index, 20, 20}));
        icon->setHidden(true);
    }
    // Added after the artwork, stars and icons, so that it lies over them.
    auto level = padOutlet(owner, *cover, "levelView", std::make_shared<View>(Rect{70, 76, 100, 40}));
    level->setBackgroundColor(Color::white(0, 0.75));
    level->layer().cornerRadius = 8;
    level->setHidden(true);
    // A child of the level view, so it is hidden and shown with it.
    padOutlet(owner, *level, "levelText", padLabel({0, 0, 100, 40}, 18, Color::whiteColor(), true));
}

// The rows start at 198, just under the cover. In the time row the parts meet without a gap:
// elapsed 2 to 46, slider 46 to 194, duration 194 to 238.
void padTexts(InterfaceFileOwner& owner, View& panel) {
    padOutlet(owner, panel, "playerName", padLabel({10, 198, 220, 16}, 12, kPanelDimText));
    padOutlet(owner, panel, "lTrack", padLabel({10, 216, 220, 20}, 15, kPanelText, true));
    padOutlet(owner, panel, "lArtist", padLabel({10, 236, 220, 18}, 13, kPanelText));
    padOutlet(owner, panel, "lAlbum", padLabel({10, 254, 220, 18}, 13, kPanelDimText));
    padOutlet(owner, panel, "elapsed", padLabel({2, 276, 44, 16}, 11, kPanelDimText));
    padOutlet(owner, panel, "progressSlider", std::make_shared<NPUIProgressSliderPad>(Rect{46, 274, 148, 20}));
    padOutlet(owner, panel, "duration", padLabel({194, 276, 44, 16}, 11, kPanelDimText));
    padOutlet(owner, panel, "lNumTracks", padLabel({10, 296, 220, 16}, 11, kPanelDimText));
}

// The five buttons of the first row differ in size but share the centre line y 338, for example
// 322 + 16 and 314 + 24.
void padControls(InterfaceFileOwner& owner, View& panel) {
    padOutlet(owner, panel, "repeatButton", std::make_shared<NPUIMultiStateButton>(Rect{6, 322, 32, 32}));
    padOutlet(owner, panel, "skipPrev", padImageButton({48, 318, 40, 40}, "pad_prev.png"));
    padOutlet(owner, panel, "modeButton", std::make_shared<NPUIMultiStateButton>(Rect{96, 314, 48, 48}));
    padOutlet(owner, panel, "skipNext", padImageButton({152, 318, 40, 40}, "pad_next.png"));
    padOutlet(owner, panel, "shuffleButton", std::make_shared<NPUIMultiStateButton>(Rect{202, 322, 32, 32}));
    padOutlet(owner, panel, "powerButton", std::make_shared<NPUIMultiStateButton>(Rect{6, 362, 30, 30}));
    auto volume = padOutlet(owner, panel, "volumeControl", std::make_shared<NPUISliderPad>(Rect{44, 364, 188, 28}));
    // NowPlayingViewController::doVolume takes a slider's value as the volume without scaling, so
    // the range has to be that of the volume.
    volume->setRange(0, 100);
    padOutlet(owner, panel, "multiPlayerButton",
              padTextButton({10, 398, 106, 26}, "Players", "MultiPlayer Control"));
    padOutlet(owner, panel, "playlistButton", padTextButton({124, 398, 106, 26}, "Playlist", "Current Playlist"));
}

std::shared_ptr<View> nowPlayingPad(InterfaceFileOwner& owner) {
    using Files = NowPlayingInterfaceFiles;
    auto panel = std::make_shared<View>(Rect{0, 0, Files::kPanelWidth, Files::kPanelHeight});
    panel->setClipsToBounds(true);
    padCover(owner, *panel);
    padTexts(owner, *panel);
    padControls(owner, *panel);
    // Connected once the subviews are in place and their outlets set.
    owner.connectOutlet("view", panel);
    return panel;
}

}  // namespace

void NowPlayingInterfaceFiles::registerAll() {
    // The initialiser of a local static runs on the first pass alone; the bool exists just to
    // carry it.
    static const bool registered = [] {
        InterfaceFile::registerBuilder("HVNowPlayingPad", nowPlayingPad);
        return true;
    }();
    (void)registered;
}

}  // namespace hv
