#include "TimelineViewController.h"

#include "Classes/sharing/links/LinkDataTwitter.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

std::shared_ptr<TimelineViewController> TimelineViewController::initWithRootTitle(const std::string& title,
                                                                                   const Value&) {
    return std::make_shared<TimelineViewController>(title);
}

TimelineViewController::TimelineViewController(const std::string& title) { setTitle(title); }

void TimelineViewController::updateTimeline(const Records& records) { items_ = records; }

void TimelineViewController::updateTweetLinkInTimeline(const std::shared_ptr<LinkDataTwitter>&) {}

void TimelineViewController::stopProgress() { stopLoading(); }

void TimelineViewController::playMusic(const std::shared_ptr<LinkDataTwitter>&) {}

void TimelineViewController::getImageLoadResult(const ImageLoadResult&) {}

std::shared_ptr<TableViewCell> TimelineViewController::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

void TimelineViewController::configureCell(TableViewCell&, const IndexPath&) {}

}  // namespace hv
