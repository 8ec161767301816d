#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/PageControl.h"

namespace hv {

class ViewController;

// The page dots of a now-playing screen, knowing the page controllers they
// stand for: it speaks "Page n of m, <title>", the title being the page's
// (a now-playing page's title, else its name), else "undefined". Main
// thread only.
class NPUIPageControl : public PageControl {
public:
    explicit NPUIPageControl(const Rect& frame = {});
    std::string className() const override { return "NPUIPageControl"; }
    std::string accessibilityLabel() const override;

    const std::vector<std::shared_ptr<ViewController>>& pageViewControllers() const { return pages_; }
    void setPageViewControllers(std::vector<std::shared_ptr<ViewController>> pages) { pages_ = std::move(pages); }

private:
    std::string currentPageTitle() const;

    std::vector<std::shared_ptr<ViewController>> pages_;
};

}  // namespace hv
