#include <gtest/gtest.h>

#include "Classes/server/HVPlayer.h"
#include "Classes/settings/BVSPlaybackSettings.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/StringDrawing.h"
#include "SettingsTestSupport.h"

namespace hv {
namespace {

constexpr int kCaps = 1;
constexpr int kWiFi = 0;
constexpr int kCellular = 1;

// The caps' screen over the fake server, whose player Kitchen is this
// device's own (its hardware address is the device's), on WiFi.
class PlaybackSettingsTest : public SettingsScreenTest {
protected:
    static constexpr const char* kKitchen = "00:04:20:12:34:56";

    void SetUp() override {
        SettingsScreenTest::SetUp();
        if (HasFatalFailure()) return;
        DeviceIdentity::setGivenMAC(kKitchen);
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        ASSERT_TRUE(runUntil([] { return HVPlayer::findPlayer(kKitchen) != nullptr; }));
        HVPlayer::findPlayer(kKitchen)->setUseLossless(true);
        screen = showScreen<BVSPlaybackSettings>("BVSPlaybackSettings");
    }
    std::string shownCap(int row) {
        Label* detail = cellAt(*screen, {kCaps, row}).detailTextLabel();
        return detail ? detail->text() : "";
    }
    // The row's picker, open.
    PickerView& openPicker(int row) {
        EXPECT_TRUE(driver->tap(cellAt(*screen, {kCaps, row}))) << driver->problem();
        PickerView* picker = driver->shownPicker();
        EXPECT_NE(picker, nullptr);
        return *picker;
    }
    bool sentCap(int kbps) {
        std::string wanted = "playerpref maxBitrate " + std::to_string(kbps);
        return fake.waitFor([&] {
            for (const std::string& text : fake.commandTextsFor(kKitchen))
                if (text == wanted) return true;
            return false;
        });
    }

    std::shared_ptr<BVSPlaybackSettings> screen;
};

TEST_F(PlaybackSettingsTest, NothingStoredShowsNoCapOnWiFiAnd128OnCellular) {
    EXPECT_EQ(shownCap(kWiFi), "Off");
    EXPECT_EQ(shownCap(kCellular), "128 kbps");
    EXPECT_EQ(screen->heightForHeaderInSection(screen->tableView(), 0), 15);
}

// The caps' header is its title in one bold line, inset by a margin that
// grows with the table's width, over 5 points above and 10 below.
TEST_F(PlaybackSettingsTest, TheCapsHeaderIsOneBoldLineWithItsMarginsAndPadding) {
    TableView& table = screen->tableView();
    double width = table.bounds().size.width;
    double line = sizeWithFont("Bitrate Limiting", *Font::boldSystemFontOfSize(18)).height;
    EXPECT_EQ(screen->heightForHeaderInSection(table, kCaps), line + 15);
    std::shared_ptr<View> header = screen->viewForHeaderInSection(table, kCaps);
    ASSERT_EQ(header->subviews().size(), 1u);
    auto* title = dynamic_cast<Label*>(header->subviews().front().get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Bitrate Limiting");
    // Embossed on the light page: a white copy a point below.
    EXPECT_EQ(title->shadowColor(), Color::whiteColor());
    EXPECT_EQ(title->shadowOffset(), (Size{0, 1}));
    double margin = std::round((width - 320) * 0.1 + 10);
    EXPECT_EQ(title->frame(), (Rect{margin, 5, width - 2 * margin, line}));
    EXPECT_EQ(header->frame().size.height, line + 15);
}

TEST_F(PlaybackSettingsTest, ThePickerListsTheCapsAsTextWithOffLast) {
    PickerView& picker = openPicker(kCellular);
    std::vector<std::string> titles;
    for (int row = 0; row < picker.numberOfRowsInComponent(0); ++row) titles.push_back(picker.titleForRow(row, 0));
    EXPECT_EQ(titles, (std::vector<std::string>{" 64 kbps", "128 kbps", "160 kbps", "192 kbps", "256 kbps", "320 kbps",
                                                "Off"}));
    EXPECT_EQ(picker.selectedRowInComponent(0), 1);
}

// The cap is stored and announced, the server told for the device's
// player, and the row shows it once the picker has gone.
TEST_F(PlaybackSettingsTest, AChosenCapIsStoredAnnouncedAndSentForTheDevicesPlayer) {
    PickerView& picker = openPicker(kWiFi);
    ASSERT_TRUE(driver->pick(picker, "320 kbps")) << driver->problem();
    announced.clear();
    View* done = driver->findByText("Done");
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(driver->tap(*done)) << driver->problem();

    EXPECT_EQ(AppState::get(Value("bitrateLimitWiFi")), Value(320));
    EXPECT_EQ(heardOf("bitrateLimitWiFi"),
              (std::vector<SettingAnnouncement>{{"bitrateLimitWiFi", 320, nullptr, Value(320)}}));
    EXPECT_TRUE(sentCap(320));
    advance(1.0);
    EXPECT_EQ(driver->shownPicker(), nullptr);
    EXPECT_EQ(shownCap(kWiFi), "320 kbps");
}

}  // namespace
}  // namespace hv
