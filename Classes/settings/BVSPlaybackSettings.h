#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/appstate/SettingsRow.h"
#include "Classes/tablescreen/BVFundament.h"

namespace hv {

class Control;
class TableViewCell;

// The local player's settings: its class applies the "Enable Playback"
// switch of the general settings; its screen sets the bit-rate caps for
// WiFi and cellular connections, each chosen in an options picker. Every
// change is stored and announced ("HovraBoolSettingChanged"): the server
// model starts or stops the local player, the player model tells the
// server the cap. The caps' defaults are registered with the general
// settings at launch. Main thread only.
class BVSPlaybackSettings : public BVFundament {
public:
    BVSPlaybackSettings(const std::string& title, const Value& command);
    // The application data is written as the screen goes.
    ~BVSPlaybackSettings() override;

    // The help texts and the caps' labels, once a run.
    static void setDefaultTexts();
    // Announces "enablePlayback", then stores it.
    static void enablePlayback(bool on);
    // The general settings' switch: enablePlayback, then the announcement
    // once more, so that an observer reading the stored value sees both.
    static void executeSettingWithValue(int value);
    // The two caps' rows.
    static const std::vector<SettingsRow>& bitrates();
    // kbps -> label (0 is the word for off).
    static const std::map<int, std::string>& bitrateLabels();
    // The labels as the picker lists them: sorted as text.
    static std::vector<std::string> sortedBitrateLabels();

    void loadView() override;
    void viewDidLoad() override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

    // Dark inside the popover wrapper and the now-playing pages.
    Color bvBackgroundColor() const;
    Color bvTextColor() const;
    Color bvShadowColor() const;

    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView&, int section) override { return section == 1 ? 2 : 0; }
    std::string titleForHeaderInSection(TableView&, int section) override;
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override;
    double heightForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) override {
        return TableViewCellEditingStyle::None;
    }
    bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) override { return false; }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

    bool textFieldShouldReturn(TextField& field) override;

private:
    void configureCell(TableViewCell& cell, int row);
    void accessoryButtonTapped(Control& control);
    bool insideNowPlayingPage() const;
    double headerTextHeight(TableView& table, int section);

    TimerEvent reload_;
};

}  // namespace hv
