#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/UI/SearchBarDelegate.h"

namespace hv {

class HVSearch;

// The library search behind the search bar: artists, albums, genres and
// tracks matching the typed text, one section each. From the second
// character on a short search runs as the user types; the search button
// runs the full one. A kind with two or more matches leads with a row that
// plays (or, held, adds or inserts) all of them; the other rows open the
// artist's albums, the album's tracks, the genre's artists, or a track's
// context menu. Main thread only.
class BVSearch : public BVBase, public SearchBarDelegate {
public:
    static constexpr int kSections = 4;
    static constexpr int kArtworkTag = -5;
    static constexpr int kNameTag = -1;
    static constexpr int kArtistTag = -2;
    static constexpr int kDetailTag = -6;
    static constexpr double kRowHeight = 66;

    // The title (empty: the string table's "Search"); the command is not used.
    BVSearch(const std::string& title, const Value& command);
    ~BVSearch() override;

    // The bar whose editing a touch in the table ends with the full search.
    void setSearchBar(std::weak_ptr<SearchBar> bar) { searchBar_ = std::move(bar); }
    HVSearch* search() const;
    // The text whose results are shown (not the bar's, which may have moved on).
    std::string shownSearchText() const;
    // Whether the section leads with the row of all its matches.
    bool hasAllRow(int section) const;

    // ---- the search bar
    void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(SearchBar& bar) override;
    // Taken over from the global search: the bar's text is searched as the
    // search button does, the keyboard left as it is.
    void searchBarHandedOver(SearchBar& bar) override;

    // ---- table
    int numberOfSectionsInTableView(TableView&) override { return kSections; }
    int numberOfRowsInSection(TableView& table, int section) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    // A blank, the first three letters of each header, a blank.
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override;
    // The blanks lead to the first and the last section.
    int sectionForSectionIndexTitle(TableView&, const std::string&, int index) override;
    std::string cellIdentifier() const override { return "SearchCell"; }
    double bvRowHeight() const override { return kRowHeight; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void configureSpecialCell(TableViewCell& cell, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    // The search never shows the spinner: its results come as typed.
    void showSpinner() override {}
    // A touch in the table while typing runs the full search.
    void hitNotification(const TouchList& touches) override;
    void notifyServerChange(const Notification& notification) override;
    void announceListNew(HVBaseList* results) override;
    // The album master's completion brings the results' covers.
    void announceListComplete(HVBaseList* completed) override;

    // ---- rows and actions
    std::string getElementForIndexPath(const IndexPath& path) override;
    std::string getAlbumElementForIndexPath(const IndexPath& path) override;
    Value itemName4IndexPath(const IndexPath& path) override;
    void directPlayWithIndexPath(const IndexPath& path) override;
    void specialItemActionForIndexPath(const IndexPath& path) override;
    void specialItemContextMenu(const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;

    // The row's dictionary; nil for the all row and outside the list.
    Value rowAt(const IndexPath& path) const;
    // The row's text: its value under the section's category, else "title".
    static std::string rowText(const Value& row, int section);

private:
    void makeList();
    // The search button's full search of the trimmed text; less than two
    // characters clear the results.
    void searchFor(const std::string& text);
    int matches(int section) const;
    bool isAllRow(const IndexPath& path) const { return path[1] == 0 && hasAllRow(path[0]); }
    // Cancels what is loading, empties the list and the table.
    void clearResults();
    // The screen a row opens; nullptr for tracks and rows without their id.
    std::shared_ptr<ViewController> screenFor(const Value& row, int section) const;
    // Play, Play next, Add to end of all matches of the section.
    Value searchMenuItems(int section, const std::string& text) const;
    void showDetailLabels(TableViewCell& cell, bool shown) const;

    // The trimmed text of the last search started or cleared.
    std::string searchString_;
    std::weak_ptr<SearchBar> searchBar_;
    Registration artwork_;
};

}  // namespace hv
