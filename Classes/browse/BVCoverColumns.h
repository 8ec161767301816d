#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/tablescreen/BVBase.h"

namespace hv {

class GestureRecognizer;
class Image;
class ImageView;
class Label;
class TVHeaderCell;

// The tablet's two-column track screens: a cover table 162 points wide
// beside the track table, scrolling with it row for row. Each titled
// section heads the cover table with a 200-point header (the cover over a
// line of text) and the track table with a 50-point bar; the cover table
// holds three rows fewer than the section's tracks and the track table at
// least three, so both sections are equally high. A tap or long press on a
// cover opens a context menu in a popover pointing at it. The headers come
// from the class-wide pools, so a screen touches only those in its own
// tables. Base is the track screen the columns lay out (a track list or a
// track menu). Main thread only.
template <class Base>
class BVCoverColumns : public Base {
public:
    static constexpr double kCoverColumnWidth = 162;
    static constexpr int kCoverTableTag = 2;
    static constexpr int kTrackTableTag = 1;
    static constexpr int kMinTrackRows = 3;
    static constexpr int kCoverTag = -5;
    static constexpr int kSongsTag = -4;
    static constexpr int kHeaderTitleTag = -1;
    static constexpr int kHeaderSecondTag = -2;
    static constexpr const char* kEmptyCell = "TrackEmptyCell";

    using Base::Base;
    ~BVCoverColumns() override;

    TableView* coverView() const { return coverView_.get(); }

    double bvRowHeight() const override { return 50; }
    TableViewCellSeparatorStyle separatorStyle() const override { return TableViewCellSeparatorStyle::None; }
    int numberOfRowsInSpecialSection() override { return 0; }
    void configureSpecialCell(TableViewCell&, const IndexPath&) override {}
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void announceListNew(HVBaseList* list) override;
    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override;
    void showContextMenu(const std::shared_ptr<ViewController>& menu, const std::optional<IndexPath>& path) override;
    // The cover's context menu from its tap (or its long press, as it begins).
    void headerPlay(GestureRecognizer& recognizer);

protected:
    // The row of a header's index path: the header stands for its section.
    static constexpr int kHeaderRow = INT_MAX;

    virtual const char* coverHeaderIdentifier() const = 0;
    virtual const char* contentHeaderIdentifier() const = 0;
    // The detail text of a cover-table row.
    virtual std::string coverRowText(int row) const = 0;
    // The section's cover and the text under it.
    virtual void configureCoverHeader(ImageView& cover, Label& songs, int section) = 0;
    virtual void configureContentHeader(TVHeaderCell& header, int section, const std::string& title) = 0;
    // Views a screen's content bars carry besides the title and second line.
    virtual void addContentHeaderViews(TVHeaderCell&) {}
    // Builds the cover's context menu of the section (row kHeaderRow) and
    // shows it; nothing for a section the screen has no menu for.
    virtual void openCoverMenu(int section) = 0;

    bool isCoverTable(const TableView& table) const { return &table == coverView_.get(); }
    // The rows the track screen itself gives the section.
    int trackRows(int section) { return Base::numberOfRowsInSection(this->tableView(), section); }
    // Each cover header in this screen's own cover table that heads a section with rows.
    void forEachCoverHeader(const std::function<void(int section, ImageView& cover)>& visit);
    static void showCover(ImageView& cover, const std::shared_ptr<Image>& image);
    static Label* headerLabel(View& header, int tag);

private:
    void layoutViews();
    std::shared_ptr<TVHeaderCell> createCoverHeader();
    std::shared_ptr<TVHeaderCell> createContentHeader();
    // A pooled header may have served another screen: its recognisers act for this one.
    void takeCoverGestures(ImageView& cover);

    std::shared_ptr<TableView> coverView_;
    // One table's offset is being copied to the other.
    bool copyingOffset_ = false;
};

}  // namespace hv
