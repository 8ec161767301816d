#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HVNowPlayingDelegate.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class Button;
class DrawableImage;
class GestureRecognizer;
class ImageView;
class Label;
class NPUIArtworkView;
class NPUIMultiStateButton;
class NPUIPageControl;
class NPUIProgressSliderPad;
class NPUISliderPad;
class NPUIStars;
class NowPlayingViewController;
class PinchGestureRecognizer;
class ScrollView;
struct Touch;

// The full-screen now-playing view of the iPad: the cover as large as the
// chosen size allows, its reflection below, the controls on two overlays a
// tap shows and hides, and a circle of three pages over the cover (the bare
// cover, the playlist drawn large, the lyrics). It owns no player logic:
// every control acts on the panel, which keeps it up to date as its
// delegate and through the views it lends it. The panel makes it once and
// keeps it for the run. Main thread only.
class HVNowPlayingScreenSaver : public ViewController, public HVNowPlayingDelegate, public ScrollViewDelegate {
public:
    // The cover's square, where it starts in portrait, and the reflection's top.
    static constexpr double kSquare = 768;
    static constexpr double kPortraitTop = 103;
    static constexpr double kReflectionTop = 872;
    static constexpr double kLandscapeLeft = 128;
    static constexpr double kOverlayFade = 0.2;
    static constexpr int kNumPages = 3;
    // The cover-size mode, kept across runs: 0 fitted, 1 own size, 2 whole multiples.
    static constexpr const char* kScaleKey = "screenSaverScale";

    explicit HVNowPlayingScreenSaver(std::weak_ptr<NowPlayingViewController> panel);
    ~HVNowPlayingScreenSaver() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

    void dismissMe();
    // Escape is Done.
    bool performEscape() override;
    // The panel's playlist or players popover, at the sender, in this view.
    void showPlaylistScreen(View& sender);
    void showMultiPlayerScreen(View& sender);
    ViewController* getCurrentPage() const;
    // Places a page's view at a virtual slot (-2 to kNumPages + 1).
    void loadScrollViewWithPage(int page);

    // ---- what the panel tells it ----
    void update_volume(float volume) override;
    void update_artwork(const std::shared_ptr<DrawableImage>& image) override { update_artwork(image, false); }
    void update_rating(float rating) override;
    void update_use_rating(bool use) override;
    void update_player_name(const std::string& name) override;
    void update_elapsed(int seconds) override;
    void update_duration(int seconds) override;
    void update_tracks_string(const std::string& text) override;
    void update_repeat_state(const std::string& mode) override;
    void update_shuffle_state(const std::string& mode) override;
    void update_repeat_custom_image(const std::shared_ptr<DrawableImage>& image) override;
    void update_shuffle_custom_image(const std::shared_ptr<DrawableImage>& image) override;
    // Lays the cover out; unless enforced, not for the image it shows.
    void update_artwork(const std::shared_ptr<DrawableImage>& image, bool enforce);

    // The size of an image in a cover-size mode (an unknown mode fits it);
    // an image without pixels has none.
    static Size coverSize(Size image, int mode);
    static int storedMode();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    // The views, for the panel's wiring and for tests.
    View* topOverlay() const { return topOverlay_.get(); }
    View* bottomOverlay() const { return bottomOverlay_.get(); }
    ImageView* bigImage() const { return bigImage_.get(); }
    NPUIArtworkView* mirrorImage() const { return mirrorImage_.get(); }
    ImageView* scalerOverlay() const { return scalerOverlay_.get(); }
    ScrollView* scrollView() const { return scrollView_.get(); }
    NPUIPageControl* pageControl() const { return pageControl_.get(); }
    NPUIMultiStateButton* repeatButton() const { return repeatButton_.get(); }
    NPUIMultiStateButton* shuffleButton() const { return shuffleButton_.get(); }
    NPUIMultiStateButton* modeButton() const { return modeButton_.get(); }
    Label* elapsed() const { return elapsed_.get(); }
    Label* duration() const { return duration_.get(); }
    Label* track() const { return track_.get(); }
    NPUIProgressSliderPad* progressBar() const { return progressBar_.get(); }
    NPUISliderPad* volumeSlider() const { return volumeSlider_.get(); }
    const std::vector<std::shared_ptr<ViewController>>& pageViewControllers() const { return pages_; }

private:
    std::shared_ptr<NowPlayingViewController> panel() const { return panel_.lock(); }
    void makeOverlays(View& main);
    void makeTopOverlay();
    void makeBottomOverlay();
    static Rect overlayFrame(double top, double height);
    void makeTransport();
    void makeVolumeSteps();
    void connectControls();
    void setUpButtonModes();
    void addToggleTap(View& view);
    bool tapIsOnItsView(GestureRecognizer& tap, const Touch& touch);
    void toggleOverlays();
    void showOverlays(bool withBottom);
    void hideOverlays(bool withBottom);
    void doPinch(GestureRecognizer& pinch);
    void showScaler(int mode);
    void loadPagesView();
    void layoutCover(const std::shared_ptr<DrawableImage>& image);
    void layoutPagedArea();
    bool landscape() const;
    // Where a control of an overlay lies in the main view.
    Rect frameInView(View& sender);

    std::weak_ptr<NowPlayingViewController> panel_;
    std::shared_ptr<View> topOverlay_;
    std::shared_ptr<View> bottomOverlay_;
    std::shared_ptr<Label> track_, album_, artist_;
    std::shared_ptr<NPUIArtworkView> mirrorImage_;
    std::shared_ptr<NPUIMultiStateButton> modeButton_;
    std::shared_ptr<View> transport_;
    std::shared_ptr<Button> skipNext_, skipPrev_;
    std::shared_ptr<ImageView> bigImage_;
    std::shared_ptr<NPUIStars> ratingStars_;
    std::shared_ptr<NPUISliderPad> volumeSlider_;
    std::shared_ptr<NPUIProgressSliderPad> progressBar_;
    std::shared_ptr<Label> playerName_, xOfY_, elapsed_, duration_;
    std::shared_ptr<NPUIMultiStateButton> repeatButton_, shuffleButton_;
    std::shared_ptr<ImageView> scalerOverlay_;
    std::shared_ptr<Button> volumeUp_, volumeDown_;
    std::shared_ptr<Button> closeButton_, playlistButton_, playersButton_;
    std::shared_ptr<ScrollView> scrollView_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    std::shared_ptr<NPUIPageControl> pageControl_;
    std::shared_ptr<PinchGestureRecognizer> pinchGR_;
    int elapsedSeconds_ = 0;
    int durationSeconds_ = 0;
    // The mode a pinch has reached; it starts from the stored one.
    int pinchMode_ = 0;
    // The overlays' delayed hides: a toggle or rotation that shows an
    // overlay again cancels them.
    TimerEvent hideTop_;
    TimerEvent hideBottom_;
};

}  // namespace hv
