#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/tablescreen/BVFundament.h"
#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

class Control;
class DrawableImage;
class HVPlayer;
class HVServer;
class ImageView;
class NPUISliderLook;
class NPUISmallMPVolumeSlider;

// The table screen every multi-player screen stands on: the players page
// and the pickers it pushes. It owns the table (in a plain container view),
// the check marks by player id, the popover sizing at the players popover's
// width, and one cell factory and configurer per row kind, chosen by the
// cell's reuse identifier. A subclass gives the row model (counts, kinds,
// the player or server of a row path), the heights and the actions of the
// controls inside the rows.
//
// A row path is what the player model makes of a table row: for sections 0
// and 2 [block, kind] or [block, kind, member], for section 1 the table's own
// index path. Main thread only.
class MPBase : public BVFundament {
public:
    static constexpr double kPopoverWidth = 347;
    static constexpr double kMaxPopoverHeight = 1100;

    // The reuse identifiers, one per row kind.
    static constexpr const char* kEmptyCell = "EmptyCell";
    static constexpr const char* kServerCell = "ServerCell";
    static constexpr const char* kServerPlayerCell = "ServerPlayerCell";
    static constexpr const char* kPlayerCell = "PlayerCell";
    static constexpr const char* kSyncedListCell = "SyncedListCell";
    static constexpr const char* kUnconPlayerCell = "UnconPlayerCell";

    // The tags of a row's views.
    static constexpr int kSliderTag = -10;
    static constexpr int kPowerTag = -11;
    static constexpr int kNameTag = -12;
    static constexpr int kBackgroundTag = -13;
    static constexpr int kCheckTag = -14;
    static constexpr int kDetailsTag = -15;
    static constexpr int kStepsTag = -16;
    static constexpr int kAlarmTag = -17;
    static constexpr int kSleepTag = -18;
    static constexpr int kLouderTag = -19;
    static constexpr int kSofterTag = -20;
    static constexpr int kHeaderWolTag = -21;
    // Wake-on-LAN flags of a server: switched on, and only on request.
    static constexpr int kWolOn = 0x100;
    static constexpr int kWolOnRequest = 0x10;

    MPBase();
    ~MPBase() override;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    // (347, the table's content height within 1100); at the top of a popover
    // wrapper the wrapper's bars count too, and the view is made 347 wide.
    void setPopoverSizeForContent() override;

    // ---- class side ----

    // A named image of the resources, looked up once for the run and made
    // drawable once (nullptr when the resources lack it).
    static std::shared_ptr<DrawableImage> namedImage(const std::string& name);
    static std::shared_ptr<DrawableImage> checkedImage();
    static std::shared_ptr<DrawableImage> unCheckedImage();
    // RGB 117/163/217: every cell, background and the page.
    static Color cellBackgroundColor();
    // The page's white texts stand on a shadow one point above them: dark
    // grey under servers, titles and headers, black under players.
    static void castTextShadow(Label& label, const Color& color);
    // The one system-volume view of the local player's row, made by the
    // first such row; nullptr before.
    static NPUISmallMPVolumeSlider* sharedVolumeView();
    // Takes the shared view away once no player of the device's own address
    // but the leaving one is known any more.
    static void deleteMPVolView(const HVPlayer* leaving = nullptr);
    // The local player went: its row's shared view may go with it.
    static void announcePlayerRemovedOfClass(HVPlayer* player);
    // The images and the shared view go, as at the start of a run.
    static void resetClassStateForTesting();

    // ---- check marks ----

    // False and no change here; a screen with check marks overrides them.
    virtual bool isChecked(const std::string& playerID) const;
    virtual bool setCheckedState(bool checked, const std::string& playerID);
    // The dictionary itself (player id -> bool), shared with whoever takes it.
    const Value& getAllSelections() const { return selections_; }
    // A new empty dictionary; a holder of the old one keeps it as it is.
    void clearSelections();
    // Enables the subclass's toolbar items for the present marks.
    virtual void checkToolbarItems() {}
    // Every known player checked, or none; the table shows it.
    virtual void doSelectAll();
    void doUnselectAll();

    // ---- rows ----

    // Every section again, in one batch.
    void reloadAllSections();
    virtual bool supportsServerConfig() const { return false; }
    // The row path of a table row; nullopt for sections past 2.
    std::optional<IndexPath> playerIndexForTableIndex(const IndexPath& tablePath) const;
    // The cell's configurer with the row path of that table row.
    void configureCell(TableViewCell& cell, const IndexPath& tablePath);
    // A cell of that kind for the row path: a free one, else a new one from
    // the kind's factory, configured by the kind's configurer.
    std::shared_ptr<TableViewCell> cellForKind(const std::string& identifier, const std::optional<IndexPath>& rowPath);

    // ---- what the rows ask of the screen ----

    virtual HVPlayer* serverPlayer4IndexPath(const std::optional<IndexPath>&) const { return nullptr; }
    virtual HVServer* server4IndexPath(const std::optional<IndexPath>&) const { return nullptr; }
    // The player whose track a title row shows (the group's master).
    virtual HVPlayer* listPlayer4IndexPath(const std::optional<IndexPath>&) const { return nullptr; }
    virtual HVPlayer* unconPlayer4IndexPath(const std::optional<IndexPath>&) const { return nullptr; }
    // The player of a player row: the group member by default.
    virtual HVPlayer* player4IndexPath(const std::optional<IndexPath>& rowPath) const;
    // A row's volume slider shows its level in the panel's level display.
    virtual void lendLevelDisplay(NPUISliderLook&) {}
    virtual double serverHeight() const = 0;
    virtual double serverHeaderHeight() const = 0;

    // ---- the controls inside the rows (the sender is the control) ----

    virtual void doPower(Control&) {}
    virtual void doVolume(Control&) {}
    virtual void cancelVolume(Control&) {}
    virtual void doMute(Control&) {}
    virtual void doVolumeDown(Control&) {}
    virtual void doVolumeUp(Control&) {}
    // The shared system-volume view's slider moved.
    virtual void doMPVolume(Control&) {}
    // A title row shows its play/pause button, and a server row its
    // Wake-on-LAN button, only for a screen that answers them.
    virtual bool answersPlayPause() const { return false; }
    virtual void doPlayPause(Control&) {}
    virtual bool answersSelectWol() const { return false; }
    virtual void doSelectWol(Control&) {}

protected:
    // The factory and the configurer of a kind by its reuse identifier; a
    // kind the screen does not know makes a plain cell and configures
    // nothing. Screens with kinds of their own extend them.
    virtual std::shared_ptr<TableViewCell> createCell(const std::string& identifier,
                                                      const std::optional<IndexPath>& rowPath);
    virtual void configureCellOfKind(TableViewCell& cell, const std::optional<IndexPath>& rowPath);

    std::shared_ptr<TableViewCell> createEmptyCell(const std::string& identifier);
    std::shared_ptr<TableViewCell> createServerCell(const std::string& identifier);
    std::shared_ptr<TableViewCell> createServerPlayerCell(const std::string& identifier);
    std::shared_ptr<TableViewCell> createUnconPlayerCell(const std::string& identifier);
    std::shared_ptr<TableViewCell> createSyncedListCell(const std::string& identifier);
    std::shared_ptr<TableViewCell> createPlayerCell(const std::string& identifier);

    void configureEmptyCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath);
    void configureServerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath);
    void configureServerPlayerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath);
    void configureUnconPlayerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath);
    void configureSyncedListCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath);
    void configurePlayerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath);

    // A row's check image, selection and spoken hint for the player's mark.
    void configureCheckMark(TableViewCell& cell, const HVPlayer& player);
    // The spoken label of a title row for its text and the master's mode.
    static std::string titleRowLabel(const std::string& text, bool playing);
    // The title row's play/pause button for the master's mode.
    void showPlayPauseMode(TableViewCell& cell, bool playing);
    // The row's background image view (tag -13).
    static ImageView* backgroundImageView(TableViewCell& cell);
    bool tableIsEditing() const;

    Value selections_;

private:
    std::shared_ptr<TableViewCell> makeBaseCell(const std::string& identifier);
    void configureCheckedPlayerCell(TableViewCell& cell, HVPlayer* player);
    void showSystemVolume(TableViewCell& cell, bool current);
    void hideSystemVolume(TableViewCell& cell);
};

}  // namespace hv
