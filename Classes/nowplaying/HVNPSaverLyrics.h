#pragma once

#include <memory>
#include <optional>
#include <string>

#include "NPUIPlaylistListener.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class HVPlayer;
class TextView;

// The screen saver's lyrics page: the playing track's lyrics (its own tag,
// else the server's song-info look-up) as a text that scrolls by itself in
// step with the song. A scroll by the user moves the anchor the text
// scrolls on from, and holds it for kUserHold. Out of view (the saver
// closed, another page shown) the text stands still. Main thread only.
class HVNPSaverLyrics : public ViewController, public ScrollViewDelegate, public NPUIPlaylistListener {
public:
    // The height the text shows between the insets, the least inset, how
    // long a user's scroll holds the text and how often it moves on.
    static constexpr double kVisibleHeight = 468;
    static constexpr double kLeastInset = 150;
    static constexpr double kUserHold = 2;
    static constexpr double kScrollInterval = 1;
    static constexpr double kScrollDuration = 1;

    HVNPSaverLyrics();
    ~HVNPSaverLyrics() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The playlist page's reports: both ask for the lyrics again.
    void notifyPlaylistChange(const Notification&) override;
    void notifyCurrentTrackChanged(const Notification&) override;

    // The top and bottom inset of a text of that height: a short one stands
    // in the middle of the visible height.
    static double insetForHeight(double height);

    void requestLyrics();
    void scrollHomeAnimated(bool animated, bool enforce);
    void scrollHome() { scrollHomeAnimated(true, false); }
    void startUpdateTimer();
    void suspend();
    void wakeup() { startUpdateTimer(); }

    void scrollViewDidScroll(ScrollView& scrollView) override;

    const std::optional<std::string>& trackLyrics() const { return trackLyrics_; }
    const std::optional<std::string>& songInfoLyrics() const { return songInfoLyrics_; }
    const Value& currentTrack() const { return currentTrack_; }
    std::optional<double> lastscroll() const { return lastscroll_; }
    void setLastscroll(std::optional<double> when) { lastscroll_ = when; }
    double wantedScrollPosition() const { return wantedScrollPosition_; }
    TextView* textView() const { return textView_.get(); }
    bool updateTimerRuns() const { return updateTimer_ != nullptr; }

private:
    void processSongLyrics(const Value& reply, const Value& askedFor);
    void processTrackLyrics(const Value& reply, const Value& askedFor);
    void setText();
    double scrollDistance() const;

    std::optional<double> lastscroll_;
    std::unique_ptr<Timer> updateTimer_;
    std::optional<std::string> trackLyrics_;
    std::optional<std::string> songInfoLyrics_;
    Value currentTrack_;
    double wantedScrollPosition_ = 0;
    double startPosition_ = 0;
    int startTime_ = 0;
    std::shared_ptr<TextView> textView_;
    Registration playlistChanges_;
};

}  // namespace hv
