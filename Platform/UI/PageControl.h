#pragma once

#include "Control.h"

namespace hv {

// The platform's page control: a row of dots, the current page's dot
// filled. A tap right of the current dot turns to the next page, left of it
// to the one before, and sends ValueChanged; setting the page from code
// sends nothing. Main thread only.
class PageControl : public Control {
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 16;

    explicit PageControl(const Rect& frame = {});
    std::string className() const override { return "PageControl"; }
    std::string dumpedState() const override;

    int numberOfPages() const { return numberOfPages_; }
    // The current page stays within the new number.
    void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    // Held within the pages.
    void setCurrentPage(int page);

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch& touch) override;

private:
    // The x of the middle of the page's dot.
    double dotCenterX(int page) const;

    int numberOfPages_ = 0;
    int currentPage_ = 0;
};

}  // namespace hv
