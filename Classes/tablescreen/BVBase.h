#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BVFundament.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/library/ListListener.h"
#include "Classes/server/HVServer.h"
#include "Classes/views/HVCacheProgress.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/UI/Color.h"

namespace hv {

class ContextMenuScreens;
class DrawableImage;
class HVBaseList;
class HVPlayer;
class Label;
class NPUISegmentedControl;
class PopoverController;
class TVHeaderCell;
class TableViewCell;

// The template of every list screen of the library browser: one list of
// the library model in a plain table with a letter index, an optional
// special first section (one or more rows such as "All Songs"), section
// headers, rows in alternating colours, and the dark colours inside a
// now-playing container. It hears its list's news: the spinner goes, a
// level holding a single entry is skipped, a cache-progress banner follows
// a shared catalogue list's load, an error banner tells a failed one. It
// keeps the play mode (Play, Add to End, Play next) in its mode control,
// plays the screen's rows and its all-tracks row, and opens a row's context
// menu in a popover at the row.
//
// Subclasses give the cells, the element text of a row ("artist_id:12") and
// the row's action; every other hook has the behaviour described here.
// Main thread only.
class BVBase : public BVFundament, public ListListener, public ServerAnnounce, public HVCacheProgressDelegate {
public:
    static constexpr int kErrorBannerTag = -4709;
    static constexpr int kLabelTag = -2;
    static constexpr int kImageTag = -3;
    static constexpr double kHeaderHeight = 28;

    explicit BVBase(TableViewStyle style = TableViewStyle::Plain);
    ~BVBase() override;

    // ---- what the screen shows
    bool offsetItem() const { return offsetItem_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const Value& criterion() const { return criterion_; }
    void setCriterion(const Value& criterion) { criterion_ = criterion; }
    bool isMaster() const { return isMaster_; }
    bool dataInvalid() const { return dataInvalid_; }
    bool isModal() const { return isModal_; }
    void setIsModal(bool modal) { isModal_ = modal; }
    NPUISegmentedControl* playModeButton() const { return playModeButton_.get(); }
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order; }
    HVBaseList* list() const { return myList_.get(); }
    // Rows held, and the total the server reported (-1 before its first
    // reply); 0 without a list.
    int count() const;
    int numentries() const;

    // The 27 index titles "#", "A" ... "Z".
    static const std::vector<std::string>& indexElements();

    // ---- the subclasses' hooks (4.121)
    virtual std::string cellIdentifier() const { return "Cell"; }
    virtual std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) = 0;
    virtual void configureCell(TableViewCell& cell, const IndexPath& path) = 0;
    // Needed with a special section.
    virtual int numberOfRowsInSpecialSection() { return 0; }
    // "item_key:id"; empty for a row without an element.
    virtual std::string getElementForIndexPath(const IndexPath& path) = 0;
    virtual double bvRowHeight() const { return 50; }
    virtual double bvSpecialRowHeight() const { return bvRowHeight(); }
    virtual int minRowsForIndex() const { return 26; }
    virtual Color bvBackgroundColor() const;
    virtual Color bvTextColor() const;
    virtual Color bvLightTextColor() const;
    virtual Color bvSeparatorColor() const;
    virtual TableViewCellSeparatorStyle separatorStyle() const;
    // Inside a now-playing container, the icon drawn light (its colours
    // inverted against white, opaque where the icon is); elsewhere the icon.
    virtual std::shared_ptr<DrawableImage> bvMenuImage(const std::shared_ptr<DrawableImage>& image) const;
    // Inside a now-playing container, a white chevron; elsewhere none (the
    // cell's own accessory).
    virtual std::shared_ptr<View> bvAccessoryView() const;
    virtual bool titleInTitle() const;
    virtual Value getMenuId() const { return Value(); }
    // Opens the one entry of a single-entry list at once; whether it did.
    virtual bool pushout() { return false; }
    virtual void showSpinner();
    virtual bool didShowSplashHelp(bool force);
    virtual void showSplashHelp();
    virtual std::shared_ptr<TableViewCell> specialTableviewCellWithReuseIdentifier(const std::string& identifier);
    virtual void configureSpecialCell(TableViewCell& cell, const IndexPath& path);
    virtual void createHeaderCell(TVHeaderCell& header);
    virtual void configureHeaderCell(TVHeaderCell& header, int section, const std::optional<std::string>& title);

    // ---- list news
    // What a master screen hears of its class's master: new rows, and every
    // end of a load (complete, found unchanged), which takes its banner away.
    static constexpr unsigned kMasterListEvents = ListEventNew | ListEventComplete;
    void announceListNew(HVBaseList* list) override;
    void announceListComplete(HVBaseList* list) override;
    void notifyServerChange(const Notification& notification) override;
    void HVCacheProgressWillDismiss(HVCacheProgress* banner) override;
    HVCacheProgress* cacheProgress() const { return cacheProgress_.lock().get(); }

    void refreshView(int mode);
    void redrawView();
    // The tab controller shows this screen's navigation controller.
    bool isActiveMenuItem() const;
    // The tab controller shows this screen's navigation controller, chosen
    // when another was shown.
    void makeActiveMenuItem();

    // ---- table
    int numberOfSectionsInTableView(TableView&) override;
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override;
    int sectionForSectionIndexTitle(TableView&, const std::string&, int index) override;
    int numberOfRowsInSection(TableView& table, int section) override;
    bool hasSectionForKey(const std::string& key) const;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override;
    double heightForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return offsetItem_; }
    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override;

    // ---- play modes, play actions and context menus (4.122)
    virtual std::string playmodeKey() const { return "playmode"; }
    virtual void addPlayModes() {}
    virtual void togglePlayMode(Control& control);
    // Arriving rows leave a text field being edited in a row as it is (the
    // screen keeps the row's cell), instead of ending its editing.
    virtual bool keepsEditingOnNewRows() const { return false; }
    // The row's cell, taken from the table's cells of that identifier or
    // made, and configured.
    std::shared_ptr<TableViewCell> rowCell(TableView& table, const IndexPath& path, const std::string& identifier);
    virtual bool usePlayShuffled() const { return true; }
    virtual std::string getAlbumElementForIndexPath(const IndexPath&) { return {}; }
    virtual Value itemName4IndexPath(const IndexPath&) { return Value(); }
    virtual void specialItemActionForIndexPath(const IndexPath& path);
    // What the special row plays or adds: the screen's criterion.
    virtual Value specialItemCriterion() const { return criterion_; }
    virtual std::string specialItemTrackText(bool play) const;
    virtual void switchOnPlay(bool force);
    virtual void showNowPlaying();
    virtual void contextMenu(const IndexPath& path);
    virtual void specialItemContextMenu(const IndexPath& path);
    virtual void createContextMenu(const Value& item, const Value& itemType, const Value& itemName,
                                   const std::optional<IndexPath>& path);
    virtual void showContextMenu(const std::shared_ptr<ViewController>& menu, const std::optional<IndexPath>& path);
    // Where in the table a context menu's popover points: the row's cell
    // (an empty rectangle when it is out of view), else the screen's view.
    virtual Rect contextMenuAnchor(const std::optional<IndexPath>& path);
    void directPlayWithIndexPath(const IndexPath& path) override;
    void backOut() override;

    // The play mode word of the control; nil without one.
    Value playMode() const;
    void switchOnPlay() { switchOnPlay(false); }
    std::shared_ptr<ViewController> createTrackInfoMenu(const IndexPath& path);
    // A row's picture tapped: its album plays (the row shown selected a moment).
    virtual void artworkPlay(View& sender);
    void directPlay(View& sender);
    void deselectCell(TableViewCell& cell);
    void cleanupDeselectCell(TableViewCell& cell);
    void dismissMe();
    static std::shared_ptr<DrawableImage> shuffleImage();
    PopoverController* contextMenuPopover() const { return popover_.get(); }

    // The item of an element text ({"artist_id": "12"}); nil for none. The
    // text is split at its first ":", so an id holding one stays whole.
    static Value itemOfElement(const std::string& element);
    // The item's type and its menu title; of the criterion when the item is
    // nil; nil without either.
    Value itemType(const Value& item) const;
    Value levelTitle(const Value& item) const;

    // ---- hooks installed by the screens above: the encyclopedia entry of
    // a row's dictionary, the context-help overlay
    using WikiEntry = std::function<Value(const Value& row)>;
    [[nodiscard]] static Registration setWikiCommandDict(WikiEntry entry);
    // The encyclopedia entry of a row's dictionary; nil without the hook or an entry.
    static Value wikiCommandDict(const Value& row);
    struct ContextHelp {
        std::string helpKey;
        std::function<std::shared_ptr<ViewController>()> make;
    };
    [[nodiscard]] static Registration setContextHelp(ContextHelp help);
    // Forgets that the context help was shown this run.
    static void resetClassStateForTesting();

    // ---- life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

protected:
    void setOffsetItem(bool offset) { offsetItem_ = offset; }
    void setIsMaster(bool master) { isMaster_ = master; }
    void setList(std::shared_ptr<HVBaseList> list) { myList_ = std::move(list); }
    const std::shared_ptr<HVBaseList>& sharedList() const { return myList_; }
    void setPopout(bool popout) { popout_ = popout; }
    // The owner action a screen's own list is made with.
    HVBaseList::ListAction listAction();
    // Keeps the registration with a list class's master listeners.
    void setMasterRegistration(Registration registration) { masterRegistration_ = std::move(registration); }
    // The screen is in a now-playing container (its navigation controller is a page).
    bool inNowPlayingContainer() const;
    // Makes the play-mode control in the navigation bar, width as given,
    // with the screen's play modes (subclasses call it from createRightBarButton).
    NPUISegmentedControl& makePlayModeButton(double width);
    // Adds the play modes named ("load", "add", "insert") to the control,
    // each with its image and label and storing itself when chosen; Play
    // is left out while party mode blocks playing. Selects Play, else Add
    // to End.
    void addPlayModeSegments(const std::vector<std::string>& modes);
    // The three play modes of a list whose special row plays it, with the
    // stored mode selected; none without the special row.
    void addSpecialRowPlayModes();
    // Fills the special row again: its text names the play mode.
    void reconfigureSpecialRow();
    // The current player, or nullptr.
    static HVPlayer* currentPlayer();
    // The player a play next starts: the current one, or the now-playing
    // panel's when the current one's group is on.
    HVPlayer* playNextPlayer() const;
    void forgetPlayModeButton() { playModeButton_.reset(); }
    // The menu in a popover wrapper, pointing at the rectangle of the view.
    void presentContextMenu(const std::shared_ptr<ViewController>& menu, const Rect& anchor, View& inView,
                            unsigned arrows);
    // The row's parts made see-through while it shows selected, and the row
    // deselected after a moment.
    void clearRowBackgrounds(TableViewCell& cell);

public:
    // The context menu's popover went: released on the next turn.
    void popoverControllerDidDismissPopover();

protected:

private:
    void setNavigationTitle();
    int listSection(int section) const { return offsetItem_ ? section - 1 : section; }
    void updateCacheProgress(HVBaseList& list);
    bool showErrorBanner();
    void reloadTable();
    void doPushOut();
    void scheduleBackOut();
    void setRowColor(TableViewCell& cell, const Color& color) const;
    static void paintRowContent(TableViewCell& cell, bool opaque, const Color& color);
    // The encyclopedia entry of the row's dictionary, when there is one, at the menu's top.
    void addWikiEntry(ViewController& menu, const IndexPath& path) const;

    bool offsetItem_ = false;
    std::string title_;
    Value criterion_;
    bool isMaster_ = false;
    bool dataInvalid_ = false;
    bool isModal_ = false;
    std::shared_ptr<NPUISegmentedControl> playModeButton_;
    int sortOrder_ = 0;
    bool popout_ = false;
    bool didAppear_ = false;
    bool doPushOut_ = false;
    std::shared_ptr<HVBaseList> myList_;
    std::weak_ptr<HVCacheProgress> cacheProgress_;
    bool suppressCacheProgress_ = false;
    std::shared_ptr<PopoverController> popover_;
    Registration serverChange_;
    Registration masterRegistration_;
    // backOut, showSplashHelp, viewWillAppear, deselectCell, cleanupDeselectCell.
    DelayedCalls delayed_;
};

}  // namespace hv
