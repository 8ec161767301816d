#pragma once

#include <memory>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// The tweet composer: proposes a tweet about an item (its share data),
// counts the characters left, and posts it with the item's link, shortened
// when the shortener answers in time. Presented modally. Main thread only.
class TweetViewController : public ViewController {
public:
    // The composer for the share data.
    static std::shared_ptr<TweetViewController> initWithData(const Value& item);
    explicit TweetViewController(const Value& item);

    const Value& trackData() const { return trackData_; }

private:
    Value trackData_;
};

}  // namespace hv
