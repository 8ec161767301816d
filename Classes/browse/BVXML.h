#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

class DrawableImage;
class HVXML;
class TextField;

// One level of a server plug-in application's item tree (podcasts, radio
// directories, music services): texts, links to deeper levels, search
// entries typed in place, playlists and playable items. A playlist level
// has the play-mode control and a first row that plays or adds it whole,
// with its headline image. Known station logos come from the program's
// pictures instead of the server. Main thread only.
class BVXML : public BVBase {
public:
    static constexpr int kServerOrderSort = 0x200000;
    static constexpr double kSegmentWidth = 45;
    static constexpr int kSearchFieldTag = -3;
    static constexpr int kSearchMarkTag = -4;
    static constexpr int kItemImageTag = -5;

    // A plug-in's top level; its rows are asked for when it first shows.
    BVXML(const std::string& title, const std::string& command, int sortOrder = kServerOrderSort);
    // A level, a search's result (with the typed words) or a server menu's
    // stand-in (the criterion holds the menu's parameters).
    BVXML(const std::string& title, const std::string& command, const Value& criterion, int sortOrder,
          const std::optional<std::string>& search);
    // A level reached from a row: a playlist level has the play-all row and,
    // when the row had one, its picture as the headline.
    static std::shared_ptr<BVXML> initSubmenu(const std::string& title, const std::string& command,
                                              const Value& criterion, bool asPlaylist,
                                              const std::optional<std::string>& imagePath);

    // The program's picture standing for a server image of this last path
    // component ("bbc.png" -> "bbc65.png"); empty when there is none.
    static std::string resourceLogoFor(const std::string& lastPathComponent);
    // Where a server image is loaded from: a relative link on the current
    // server, an absolute one as it is; empty when it names nothing.
    static std::string imageAddress(const std::string& link);

    // The parts of a row that may be a search entry typed in place: the
    // name label, the search field and the search mark (hidden) left of
    // the point, vertically centred on it. The field reports to the screen.
    static void addEntryParts(TableViewCell& cell, BVFundament& screen, const Rect& label, const Rect& field,
                              const Point& markCentre);

    const std::string& cmd() const { return cmd_; }
    const std::optional<std::string>& headlineImage() const { return headlineImage_; }
    bool isMenuStyle() const;

    void viewWillAppear(bool animated) override;
    void announceListNew(HVBaseList* list) override;
    void createRightBarButton() override;
    void addPlayModes() override;
    void togglePlayMode(Control& control) override;
    double bvRowHeight() const override;
    double bvSpecialRowHeight() const override;
    bool titleInTitle() const override { return isRoot_; }
    int numberOfSectionsInTableView(TableView& table) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    bool hasRowHeights(TableView& table) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    int numberOfRowsInSpecialSection() override { return 1; }
    std::string cellIdentifier() const override { return "XMLCell"; }
    // A search row keeps a cell of its own, so that what is typed into it
    // (and the keyboard) outlives the reloads of arriving pages.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void configureSpecialCell(TableViewCell& cell, const IndexPath& path) override;
    std::string getElementForIndexPath(const IndexPath& path) override;
    Value itemName4IndexPath(const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& key) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool pushout() override;
    void specialItemActionForIndexPath(const IndexPath& path) override;
    void directPlayWithIndexPath(const IndexPath& path) override;
    // The play menu of an audio row, pushed on the screen's stack.
    void contextMenu(const IndexPath& path) override;
    void artworkPlay(View& sender) override;
    bool keepsEditingOnNewRows() const override { return true; }

    // The row by the play mode: added, inserted, or loaded (the whole
    // playlist from it unless a playlist row stands before it). Without a
    // play mode (a level without the play-all row) nothing is sent.
    void playItemWithIndexPath(const IndexPath& path);
    void descendInto(const Value& item);

private:
    void makeList();
    HVXML* level() const;
    Value rowAt(const IndexPath& path) const;
    bool isSpecialRow(const IndexPath& path) const { return offsetItem() && path[0] == 0; }
    Value levelItemId() const;
    // The play mode's word; empty without one.
    std::string modeWord() const;
    // A server image: the program's logo for it, else loaded by its address
    // (the radio placeholder meanwhile); nullptr when it names nothing.
    std::shared_ptr<DrawableImage> imageFor(const std::string& link);
    double textRowHeight(const Value& row) const;
    double imageWidthOf(const Value& row) const;
    void pushTextPage(const Value& row);
    void runSearch(const IndexPath& path, const Value& row);
    TextField* searchFieldAt(const IndexPath& path);

    std::string cmd_;
    bool isRoot_ = false;
    std::optional<std::string> headlineImage_;
    bool imageLoader_ = false;
    Registration artwork_;
    // Measured text-row heights by width and text: a long menu-style level
    // measures each text once, not at every page that arrives.
    mutable std::unordered_map<std::string, double> textHeights_;
};

}  // namespace hv
