#pragma once

#include <string>

#include "Classes/links/LinkData.h"

namespace hv {

// A link clicked in a web page, with the page that held it.
class LinkDataWebView : public LinkData {
public:
    // The page's address; "" when there is none.
    const std::string& parentUrl() const { return parentUrl_; }
    void setParentUrl(std::string url) { parentUrl_ = std::move(url); }

    std::string description() const override;

private:
    std::string parentUrl_;
};

}  // namespace hv
