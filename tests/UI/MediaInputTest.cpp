/*
 * Presses media keys and follows each to its end: playback keys become remote-control events,
 * volume keys change the system volume, and the mute key runs an installed toggle. The fixture
 * starts each test at volume 0.5 and collects the volume notifications in a list. Notifications
 * arrive through the main run loop, so a test drains it before it reads that list or expects the
 * slider to have followed.
 */
#include <string>
#include <vector>

#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/MediaKeys.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/SystemVolumeView.h"
#include "Platform/UI/ViewDriver.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A view that takes remote-control events while it is the first responder.
class RemoteTakingView : public View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    // The view must already be in a window, since window() is used without a check.
    bool becomeFirstResponder() override {
        window()->setFirstResponder(this);
        return true;
    }
    bool remoteControlReceivedWithEvent(const RemoteControlEvent& event) override {
        heard.push_back(event.subtype);
        // True marks the event as taken, which keeps it from the registered receiver.
        return true;
    }
    std::vector<int> heard;
};

class MediaInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        SystemVolume::setVolume(0.5f);
        // Delivers the notification of the reset above before the observer exists, so that the
        // list starts empty.
        RunLoop::main().drain();
        volumeObserver = NotificationCenter::defaultCenter().addObserver(
            this, SystemVolume::kDidChangeNotification, nullptr, [this](const Notification& n) {
                posted.push_back({n.userInfo[SystemVolume::kVolumeKey].doubleValue(),
                                  n.userInfo[SystemVolume::kReasonKey].stringValue()});
            });
    }
    struct Posted {
        double volume;
        std::string reason;
    };
    std::vector<Posted> posted;
    // Declared after the list its callback writes to, so it is destroyed first and no callback can
    // reach a dead list.
    Registration volumeObserver;
};

// Each media key becomes its remote-control event for the registered
// receiver; a first responder that takes them comes first.
TEST_F(MediaInputTest, MediaKeysReachTheReceiverAsRemoteControlEventsAfterTheFirstResponder) {
    std::vector<int> received;
    Registration receiver = SharedApplication::shared().setRemoteControlReceiver(
        [&](const RemoteControlEvent& event) { received.push_back(event.subtype); });
    struct Case {
        const char* key;
        int subtype;
    };
    for (const Case& c : {Case{"XF86AudioPlay", 103}, Case{"XF86AudioPause", 101}, Case{"XF86AudioStop", 102},
                          Case{"XF86AudioNext", 104}, Case{"XF86AudioPrev", 105}}) {
        SCOPED_TRACE(c.key);
        received.clear();
        EXPECT_TRUE(MediaKeys::press(c.key));
        EXPECT_EQ(received, std::vector<int>{c.subtype});
    }
    // A key without a mapping returns false and sends nothing.
    EXPECT_FALSE(MediaKeys::press("XF86AudioRewind"));
    // 104 is the subtype of the next-track key, but under the Motion type it does not count as a
    // remote-control event.
    EXPECT_FALSE(SharedApplication::shared().sendEvent({EventType::Motion, 104}));

    auto focused = std::make_shared<RemoteTakingView>(Rect{0, 0, 10, 10});
    window->addSubview(focused);
    focused->becomeFirstResponder();
    received.clear();
    MediaKeys::press("XF86AudioNext");
    EXPECT_EQ(focused->heard, std::vector<int>{104});
    EXPECT_TRUE(received.empty());
    // With the view out of the window and the receiver reset below, nobody is left to take the
    // last event, so sending it returns false.
    focused->removeFromSuperview();

    receiver.reset();
    EXPECT_FALSE(SharedApplication::shared().sendRemoteControl(RemoteControlPlay));
    EXPECT_TRUE(received.empty());
}

// The volume keys move the system volume by a sixteenth within 0..1, and
// a press at either end still tells the observers, as a device's key does.
TEST_F(MediaInputTest, VolumeKeysStepTheSystemVolumeAndPostEvenAtEitherEnd) {
    struct Case {
        float start;
        const char* key;
        double expected;
    };
    // A sixteenth is 0.0625, so 0.5 goes to 0.5625 or 0.4375. From 0.98 a full step would give
    // 1.0425, which is held at 1.0.
    for (const Case& c : {Case{0.5f, "XF86AudioRaiseVolume", 0.5625}, Case{0.5f, "XF86AudioLowerVolume", 0.4375},
                          Case{1.0f, "XF86AudioRaiseVolume", 1.0}, Case{0.0f, "XF86AudioLowerVolume", 0.0},
                          Case{0.98f, "XF86AudioRaiseVolume", 1.0}}) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.start));
        SystemVolume::setVolume(c.start);
        // Setting the start value posts too. Draining and then clearing leaves just the key's own
        // notification to be counted.
        RunLoop::main().drain();
        posted.clear();
        EXPECT_TRUE(MediaKeys::press(c.key));
        RunLoop::main().drain();
        EXPECT_FLOAT_EQ(SystemVolume::volume(), float(c.expected));
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_FLOAT_EQ(float(posted[0].volume), float(c.expected));
        EXPECT_EQ(posted[0].reason, SystemVolume::kExplicitChange);
    }
    // The reason given here travels with the notification, where a key press reports an explicit
    // change.
    SystemVolume::setVolume(0.3f, SystemVolume::kCategoryChange);
    RunLoop::main().drain();
    EXPECT_EQ(posted.back().reason, "CategoryChange");
}

TEST_F(MediaInputTest, TheMuteKeyRunsTheInstalledToggleOnly) {
    int toggles = 0;
    {
        // The toggle stays installed as long as this registration lives, which is to the end of
        // the block.
        Registration toggle = MediaKeys::setMuteToggle([&] { ++toggles; });
        EXPECT_TRUE(MediaKeys::press("XF86AudioMute"));
        EXPECT_EQ(toggles, 1);
    }
    // Delivers whatever the first press may have posted, so that the empty list checked below
    // means something.
    RunLoop::main().drain();
    // The key still counts as handled when no toggle is installed.
    EXPECT_TRUE(MediaKeys::press("XF86AudioMute"));
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(posted.empty()) << "muting leaves the system volume alone";
}

// The system volume view's slider follows the system volume whoever moves
// it, and a person's slide sets it.
TEST_F(MediaInputTest, TheSystemVolumeViewFollowsAndSetsTheSystemVolume) {
    auto volumeView = std::make_shared<SystemVolumeView>(Rect{20, 20, 223, 40});
    window->addSubview(volumeView);
    window->layoutIfNeeded();
    // The slider takes the current volume when it is made, without waiting for a notification.
    EXPECT_DOUBLE_EQ(volumeView->slider().value(), 0.5);

    MediaKeys::press("XF86AudioRaiseVolume");
    RunLoop::main().drain();
    EXPECT_DOUBLE_EQ(volumeView->slider().value(), 0.5625);

    // This fixture brings no driver, so the test makes one that moves the fixture's clock during
    // its strokes.
    ViewDriver driver(*window, [this](TimeInterval t) { advance(t); });
    ASSERT_TRUE(driver.slide(volumeView->slider(), 0.25)) << driver.problem();
    // The slide sets the volume at once; only the notification has to wait for the drain.
    EXPECT_NEAR(SystemVolume::volume(), 0.25, 1e-6);
    RunLoop::main().drain();
    EXPECT_NEAR(posted.back().volume, 0.25, 1e-6);
}

}  // namespace
}  // namespace hv
