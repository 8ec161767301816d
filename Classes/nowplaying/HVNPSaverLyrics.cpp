/*
 * Fetches the playing track's lyrics from the player, shows them in a text view and scrolls them
 * in step with playback. requestLyrics sends two commands whose replies each fill one optional
 * string, and setText picks between those strings, so the replies may arrive in either order.
 * Scrolling starts from an anchor, a text position paired with a playing time, and spreads the
 * remaining text over the remaining time. A user's drag moves that anchor and holds off unforced
 * scrolling for a while.
 */
#include "HVNPSaverLyrics.h"

#include <algorithm>
#include <cmath>

#include "NPUIPlaylist.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/values/NSArrayHovra.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

const std::string& lyricsNoneText() {
    static const std::string text = "No Lyrics Available";
    return text;
}

// Returned by reference so that the conditional in setText can bind to whichever string it picks
// without copying it.
const std::string& lyricsSearchingText() {
    static const std::string text = "Searching for Lyrics...";
    return text;
}

// The first entry of the reply's "data" list under the key, when it is a dictionary.
Value lyricsFirstEntry(const Value& reply, const char* loop) {
    return dictionaryAtIndex(arrayForKey(dictionaryForKey(reply, "data"), loop), 0);
}

double lyricsNow() { return Clock::shared().now(); }

}  // namespace

HVNPSaverLyrics::HVNPSaverLyrics()
    : playlistChanges_(NPUIPlaylist::registerPlaylistNotifier(
          this, NPUIPlaylist::kPlaylistChanged | NPUIPlaylist::kCurrentTrackChanged)) {}

// requestLyrics passes this page as the target of its requests, and the same pointer identifies
// them here.
HVNPSaverLyrics::~HVNPSaverLyrics() { HVJSONRPCRequest::cancelGarbage(this); }

void HVNPSaverLyrics::loadView() {
    textView_ = std::make_shared<TextView>(Rect{0, 0, 768, 768});
    textView_->setEditable(false);
    textView_->setBackgroundColor(Color::clear());
    textView_->setTextColor(Color::whiteColor());
    textView_->setTextAlignment(TextAlignment::Center);
    textView_->setFont(Font::boldSystemFontOfSize(24));
    textView_->setAccessibilityLabel("Lyrics");
    setView(textView_);
}

void HVNPSaverLyrics::viewWillAppear(bool) {
    // The view must be loaded first, because the delegate is set on the text view that loadView
    // creates.
    if (!textView_) view();
    textView_->setDelegate(std::static_pointer_cast<HVNPSaverLyrics>(shared_from_this()));
    scrollHomeAnimated(false, true);
    requestLyrics();
    wakeup();
}

void HVNPSaverLyrics::viewWillDisappear(bool) { suspend(); }

void HVNPSaverLyrics::notifyPlaylistChange(const Notification&) {
    // Changes that arrive before the view is loaded can be skipped, since viewWillAppear makes its
    // own request.
    if (isViewLoaded()) requestLyrics();
}

void HVNPSaverLyrics::notifyCurrentTrackChanged(const Notification&) {
    if (isViewLoaded()) requestLyrics();
}

// Each reply names the track it was asked for: one for a track no longer
// playing is dropped.
void HVNPSaverLyrics::requestLyrics() {
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!player) return;
    // For an unchanged track the old text stays up while it is asked for again; a new track clears
    // both strings, so setText falls back to the searching text.
    if (player->currentTrack() != currentTrack_) {
        currentTrack_ = player->currentTrack();
        trackLyrics_.reset();
        songInfoLyrics_.reset();
        setText();
    }
    // Copied into both callbacks, because currentTrack_ may have moved on by the time a reply
    // arrives.
    Value askedFor = currentTrack_;
    auto life = std::weak_ptr<const void>(weak_from_this());
    player->requestCMD(Value::array({"songinfoitems", "songlyrics", "currentTrack:1"}), this,
                       HVResultSelector("_processSongLyrics:",
                                        [this, askedFor](const Value& reply, HVPlayer*) {
                                            processSongLyrics(reply, askedFor);
                                        },
                                        life),
                       HVErrorSelector());
    player->requestCMD(Value::array({"status", "-", 1, "tags:w"}), this,
                       HVResultSelector("_processTrackLyrics:",
                                        [this, askedFor](const Value& reply, HVPlayer*) {
                                            processTrackLyrics(reply, askedFor);
                                        },
                                        life),
                       HVErrorSelector());
}

void HVNPSaverLyrics::processSongLyrics(const Value& reply, const Value& askedFor) {
    if (askedFor != currentTrack_) return;
    Value entry = lyricsFirstEntry(reply, "item_loop");
    Value text = entry["text"];
    if (text.isString()) {
        Value provider = entry["providername"];
        songInfoLyrics_ = provider.isString() ? text.stringValue() + "\n\n\n" + provider.stringValue()
                                               : text.stringValue();
    } else {
        // Stored like real lyrics, so it replaces the searching text but still gives way to
        // trackLyrics_.
        songInfoLyrics_ = lyricsNoneText();
    }
    setText();
}

void HVNPSaverLyrics::processTrackLyrics(const Value& reply, const Value& askedFor) {
    if (askedFor != currentTrack_) return;
    Value lyrics = lyricsFirstEntry(reply, "playlist_loop")["lyrics"];
    // Without lyrics here, the text from the other reply, or the searching text, stays in place.
    if (!lyrics.isString()) return;
    trackLyrics_ = lyrics.stringValue();
    setText();
}

double HVNPSaverLyrics::insetForHeight(double height) {
    // Centres a short text: one a quarter of the visible height gets three eighths of that height
    // above and below, plus kLeastInset.
    return height > kVisibleHeight ? kLeastInset : (kVisibleHeight - height) / 2 + kLeastInset;
}

void HVNPSaverLyrics::setText() {
    if (!textView_) return;
    const std::string& text = trackLyrics_ ? *trackLyrics_ : songInfoLyrics_ ? *songInfoLyrics_ : lyricsSearchingText();
    // An unchanged text returns early, so a repeated reply doesn't disturb the scroll position.
    if (text == textView_->text()) return;
    textView_->setText(text);
    // The height is only right once the new text is set, and scrollHome needs the new inset, so
    // this order matters.
    double inset = insetForHeight(textView_->contentSize().height);
    textView_->setContentInset({inset, 0, inset, 0});
    scrollHome();
}

// The distance the text still travels from the anchor to its end.
double HVNPSaverLyrics::scrollDistance() const {
    double height = textView_->contentSize().height;
    double distance = height > startPosition_ ? height - startPosition_ - kVisibleHeight : -kVisibleHeight;
    return std::max(distance, 0.0);
}

void HVNPSaverLyrics::scrollHomeAnimated(bool animated, bool enforce) {
    if (!textView_) return;
    // After a drag, unforced scrolls wait until kUserHold has passed.
    if (!enforce && lastscroll_ && lyricsNow() - *lastscroll_ < kUserHold) return;
    HVPlayer* player = HVPlayer::currentPlayer();
    int time = player ? player->time() : 0, duration = player ? player->duration() : 0;
    // A player past its duration (or behind the anchor) keeps the text
    // within its ends.
    double fraction = duration == startTime_ ? 0 : double(time - startTime_) / double(duration - startTime_);
    // With the anchor at time 60 and a duration of 240, time 150 gives (150 - 60) / (240 - 60) =
    // 0.5, half the remaining distance.
    fraction = std::clamp(fraction, 0.0, 1.0);
    const EdgeInsets& inset = textView_->contentInset();
    // Recorded before the offset is set, because scrollViewDidScroll compares offsets with it for
    // exact equality to recognise the page's own scroll.
    wantedScrollPosition_ = std::round(fraction * scrollDistance() - inset.top + startPosition_);
    Point target{-inset.left, wantedScrollPosition_};
    if (!animated) {
        textView_->setContentOffset(target);
        return;
    }
    textView_->animateContentOffset(target, kScrollDuration, AnimationCurve::Linear);
}

// Only a finger moves the anchor: the steps of the page's own scrolls and
// the text's new insets are not the user's.
void HVNPSaverLyrics::scrollViewDidScroll(ScrollView& scrollView) {
    double offset = scrollView.contentOffset().y;
    if (offset == wantedScrollPosition_) {
        lastscroll_.reset();
        return;
    }
    if (!scrollView.isDragging() && !scrollView.isDecelerating()) return;
    // Reverses the sum in scrollHomeAnimated: offset 300 with a top inset of 100 anchors at 400,
    // and at fraction 0 that gives 400 - 100 = 300 again, so the text doesn't jump.
    startPosition_ = offset + scrollView.contentInset().top;
    HVPlayer* player = HVPlayer::currentPlayer();
    startTime_ = player ? player->time() : 0;
    lastscroll_ = lyricsNow();
}

void HVNPSaverLyrics::startUpdateTimer() {
    if (updateTimer_) return;
    updateTimer_ = std::make_unique<Timer>(kScrollInterval, true, [this](Timer&) { scrollHome(); });
}

void HVNPSaverLyrics::suspend() { updateTimer_.reset(); }

}  // namespace hv
