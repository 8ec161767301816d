#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ImageLoaderCallbackProtocol.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "PullToRefreshTableViewController.h"

namespace hv {

class DateFormatter;
class DrawableImage;
class LinkDataTwitter;

// The user's home timeline, 25 tweets a page, one row per tweet (the
// interface file "TimelineCellPad": author, picture, date, text) marked
// with the link checker's verdict on its link: the service's play icon for
// a music link, a disclosure indicator for any other. A row tap shows the
// link menu of a music link, opens another link in the built-in browser or
// shows the checker's error. Pulling down reloads page 1, pulling up
// appends the next page; every appearance but the one after a row tap
// fetches page 1 again. The compose button opens the tweet composer for
// the track playing now. Main thread only.
class TimelineViewController : public PullToRefreshTableViewController, public ImageLoaderCallbackProtocol {
public:
    using Records = std::vector<std::shared_ptr<LinkDataTwitter>>;
    static constexpr const char* kInterfaceFile = "TimelineCellPad";
    static constexpr int kTweetsPerPage = 25;
    // The row interface file's views, by tag.
    static constexpr int kDateTag = 1;
    static constexpr int kAuthorTag = 2;
    static constexpr int kMessageTag = 3;
    static constexpr int kPictureTag = 4;
    static constexpr double kDateRightMargin = 8;
    // How long a later page keeps the footer's loading state after its rows came.
    static constexpr double kMorePagesStopDelay = 1.0;

    // The command is ignored.
    static std::shared_ptr<TimelineViewController> initWithRootTitle(const std::string& title, const Value& command);
    explicit TimelineViewController(const std::string& title);
    ~TimelineViewController() override;

    // A page of the timeline arrived: page 1 replaces the rows, a later page
    // is appended.
    void updateTimeline(const Records& records);
    // A record's link check finished: its row, when visible, shows the verdict.
    void updateTweetLinkInTimeline(const std::shared_ptr<LinkDataTwitter>& record);
    // A request failed: the loading state ends, the rows stay.
    void stopProgress();
    // The link menu of a music link, in a popover from its row.
    void playMusic(const std::shared_ptr<LinkDataTwitter>& record);
    // An author's picture arrived: the visible rows of that author show it.
    void getImageLoadResult(const ImageLoadResult& result) override;

    // Asks the manager for page pageCounter.
    void reloadTimeline();
    void refresh(bool up) override;
    void createNewTweet();

    const Records& items() const { return items_; }
    int pageCounter() const { return pageCounter_; }
    TableViewCell* nibLoadedCell() const { return nibLoadedCell_.get(); }

    // ---- the list screen's hooks
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void createRightBarButton() override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    std::string cellIdentifier() const override { return kInterfaceFile; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    std::string getElementForIndexPath(const IndexPath&) override { return {}; }
    double bvRowHeight() const override;
    Color bvBackgroundColor() const override;
    TableViewCellSeparatorStyle separatorStyle() const override;
    int numberOfSectionsInTableView(TableView&) override { return 1; }
    int numberOfRowsInSection(TableView&, int) override { return int(items_.size()); }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return {}; }
    std::string titleForHeaderInSection(TableView&, int) override { return {}; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int) override { return nullptr; }
    double heightForHeaderInSection(TableView&, int) override { return 0; }
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView& table, const IndexPath& path) override;
    // A long press on a tweet plays nothing.
    void directPlayWithIndexPath(const IndexPath&) override {}

private:
    static const std::shared_ptr<DrawableImage>& playDisclosureImage();
    static const std::shared_ptr<DrawableImage>& placeholderImage();
    void handleCellClicked(const IndexPath& path);
    // The record of a row; nullptr past the rows.
    std::shared_ptr<LinkDataTwitter> recordAt(const IndexPath& path) const;
    void showLinkState(TableViewCell& cell, const LinkDataTwitter& record);
    void showDate(TableViewCell& cell, const LinkDataTwitter& record);
    void showPicture(TableViewCell& cell, const LinkDataTwitter& record);
    void removeSharedSpinner();
    // The screen modals are presented from: the tab controller when there
    // is one, else the navigation controller, else the page itself.
    ViewController& presenter();

    Records items_;
    std::unique_ptr<DateFormatter> dateParser_;
    bool firstAppearance_ = true;
    bool reloadData_ = true;
    int pageCounter_ = 1;
    std::shared_ptr<TableViewCell> nibLoadedCell_;
    TimerEvent laterPageStop_;
};

}  // namespace hv
