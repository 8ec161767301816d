#include "TweetViewController.h"

namespace hv {

std::shared_ptr<TweetViewController> TweetViewController::initWithData(const Value& item) {
    return std::make_shared<TweetViewController>(item);
}

TweetViewController::TweetViewController(const Value& item) : trackData_(item) {}

}  // namespace hv
