#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ImageLoaderCallbackProtocol.h"
#include "PullToRefreshTableViewController.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class LinkDataTwitter;

// The user's home timeline, 25 tweets a page: author, picture, date and
// text per row, and the verdict of the link checker on each tweet's link
// as the row's accessory. Pulling down reloads page 1, pulling up appends
// the next page. Main thread only.
class TimelineViewController : public PullToRefreshTableViewController, public ImageLoaderCallbackProtocol {
public:
    using Records = std::vector<std::shared_ptr<LinkDataTwitter>>;
    static constexpr int kTweetsPerPage = 25;

    // The command is ignored.
    static std::shared_ptr<TimelineViewController> initWithRootTitle(const std::string& title, const Value& command);
    explicit TimelineViewController(const std::string& title);

    // A page of the timeline arrived.
    void updateTimeline(const Records& records);
    // A record's link check finished.
    void updateTweetLinkInTimeline(const std::shared_ptr<LinkDataTwitter>& record);
    // A request failed.
    void stopProgress();
    // The link menu of a music link, in a popover from its row.
    void playMusic(const std::shared_ptr<LinkDataTwitter>& record);

    void getImageLoadResult(const ImageLoadResult& result) override;

    const Records& items() const { return items_; }
    int pageCounter() const { return pageCounter_; }

    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    std::string getElementForIndexPath(const IndexPath&) override { return {}; }

private:
    Records items_;
    int pageCounter_ = 1;
};

}  // namespace hv
