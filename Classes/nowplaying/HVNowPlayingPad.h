#pragma once

#include <memory>
#include <string>

#include "NowPlayingViewController.h"

namespace hv {

class HVNowPlayingScreenSaver;
class NPUISliderLook;
class GestureRecognizer;
class PopoverController;

// The now-playing panel of the main screen, the menu column's bottom item:
// always on screen, it keeps its base's observation, display and commands
// and adds the cover's gestures (a tap presents the screen saver, a press
// of 0.5 s the current track's context menu), the players and playlist
// pages in popovers at their buttons, the power button's group icons, the
// volume slider for each kind of volume control and the rating stars'
// entrance. It lends its level overlay to every slider that shows its value
// there. Main thread only.
class HVNowPlayingPad : public NowPlayingViewController {
public:
    // The cover's frame with the rating stars hidden, and shown.
    static constexpr Rect kLargeArtwork{34, 11, 170, 170};
    static constexpr Rect kSmallArtwork{41.5, 8, 155, 155};
    static constexpr double kContextMenuPress = 0.5;

    HVNowPlayingPad();
    ~HVNowPlayingPad() override;

    void viewDidLoad() override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    // Always on screen: the actions that bring up now playing push nothing.
    bool isVisible4NavigationController(NavigationController&) override { return true; }

    // Presents the screen saver over the tabs, made on first use.
    void presentScreenSaver() override;
    HVNowPlayingScreenSaver* screenSaver() const { return screenSaver_.get(); }
    // Toggle the players or playlist popover at its button; opening one
    // closes the other, and a closed popover's page returns to its root.
    void showMultiPlayerScreen();
    void showPlaylistScreen();
    // The same popovers anchored where the caller says (the screen saver's).
    void showMultiPlayerScreenInView(View& view, const Rect& rect);
    void showPlaylistScreenInView(View& view, const Rect& rect);
    PopoverController* multiPlayerPopover() const { return multiPlayerPopover_.get(); }
    PopoverController* playlistPopover() const { return playlistPopover_.get(); }
    // A context menu in a popover at the cover, held until it is dismissed.
    void showContextMenu(std::shared_ptr<ViewController> screen) override;
    PopoverController* contextMenuPopover() const { return contextMenuPopover_.get(); }
    // Releases the context-menu popover; the players and playlist popovers
    // are kept for the run whoever reports them dismissed.
    void popoverControllerDidDismissPopover(PopoverController& popover);

    // The level overlay every value-showing slider fades in.
    const std::shared_ptr<View>& levelView() const { return levelView_; }
    const std::shared_ptr<Label>& levelText() const { return levelText_; }

    // Whether the cover has its large frame (the stars hidden).
    static bool artworkIsLarge();
    static void resetClassStateForTesting();

protected:
    void update_power(HVPlayer* player, const KeyChange* change) override;
    void update_volFeatures(HVPlayer* player, const KeyChange* change) override;
    void update_useTrackStat(HVPlayer* player, const KeyChange* change) override;
    void layoutMainArtwork() override;

private:
    void setUpControls();
    void lendLevelDisplay(NPUISliderLook& slider) const;
    void setUpButtonModes();
    void setUpArtworkGestures();
    void scaleMainArtwork(bool large);
    void doContextMenuGesture(GestureRecognizer& press);
    void togglePagePopover(std::shared_ptr<PopoverController>& shown, PopoverController* other,
                           const std::shared_ptr<ViewController>& page, bool ownParent, View& view,
                           const Rect& rect);
    void applyPowerIconFamily(const std::string& family);
    void makeIcon4Player(HVPlayer* player, ImageView& icon);
    void showGroupIcons(HVPlayer* player);

    std::shared_ptr<Button> multiPlayerButton_;
    std::shared_ptr<Button> playlistButton_;
    std::shared_ptr<View> coverView_;
    std::shared_ptr<ImageView> groupImage1_;
    std::shared_ptr<ImageView> groupImage2_;
    std::shared_ptr<ImageView> groupImage3_;
    std::shared_ptr<View> levelView_;
    std::shared_ptr<Label> levelText_;
    std::shared_ptr<PopoverController> multiPlayerPopover_;
    std::shared_ptr<PopoverController> playlistPopover_;
    std::shared_ptr<PopoverController> contextMenuPopover_;
    std::shared_ptr<HVNowPlayingScreenSaver> screenSaver_;
    // The menu rows' sliders, made while the panel lives, show their values in its level display.
    Registration sliderCells_;
};

}  // namespace hv
