#pragma once

#include <memory>
#include <string>

#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class ActivityIndicatorView;
class ImageView;
class Label;

// A list screen that reloads when its rows are pulled down past their top
// and loads more when pulled up past their bottom: a header above the rows
// and a footer below them, each with a text, an arrow that turns when a
// release would load, and a spinner while loading. A refinement loads in
// refresh() and calls stopLoading() when the rows have come; no second
// load starts while one runs. Main thread only.
class PullToRefreshTableViewController : public BVBase {
public:
    // How far the rows must be pulled, and the height of header and footer.
    static constexpr double kRefreshHeaderHeight = 52;
    static constexpr double kRefreshWidth = 320;
    // How long the insets take to open or close.
    static constexpr double kLoadingAnimationDuration = 0.3;
    // How long the base's own refresh shows the loading state.
    static constexpr double kBaseRefreshDuration = 2.0;

    explicit PullToRefreshTableViewController(TableViewStyle style = TableViewStyle::Plain);

    void viewDidLoad() override;
    void addPullToRefreshHeader();
    void addPullToRefreshFooter();

    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    // Enters the loading state of the footer (up) or the header, then refreshes.
    void startLoading(bool up);
    void stopLoading();
    // What a refinement overrides to load; the base only shows the loading
    // state for a while.
    virtual void refresh(bool up);

    bool isLoading() const { return isLoading_; }
    bool isDragging() const { return isDragging_; }

    const std::string& textPull() const { return textPull_; }
    void setTextPull(std::string text) { textPull_ = std::move(text); }
    const std::string& textPullUp() const { return textPullUp_; }
    void setTextPullUp(std::string text) { textPullUp_ = std::move(text); }
    const std::string& textRelease() const { return textRelease_; }
    void setTextRelease(std::string text) { textRelease_ = std::move(text); }
    const std::string& textReleaseUp() const { return textReleaseUp_; }
    void setTextReleaseUp(std::string text) { textReleaseUp_ = std::move(text); }
    const std::string& textLoading() const { return textLoading_; }
    void setTextLoading(std::string text) { textLoading_ = std::move(text); }

    View* refreshHeaderView() const { return refreshHeaderView_.get(); }
    View* refreshFooterView() const { return refreshFooterView_.get(); }
    Label* refreshLabel() const { return refreshLabel_.get(); }
    Label* refreshFooterLabel() const { return refreshFooterLabel_.get(); }
    ImageView* refreshArrow() const { return refreshArrow_.get(); }
    ImageView* refreshFooterArrow() const { return refreshFooterArrow_.get(); }
    ActivityIndicatorView* refreshSpinner() const { return refreshSpinner_.get(); }
    ActivityIndicatorView* refreshFooterSpinner() const { return refreshFooterSpinner_.get(); }

private:
    struct PullParts {
        std::shared_ptr<Label> label;
        std::shared_ptr<ImageView> arrow;
        std::shared_ptr<ActivityIndicatorView> spinner;
    };
    // A label, arrow and spinner inside the view.
    static PullParts addPullParts(View& view);
    // The offset at which the last row touches the bottom edge (0 while the
    // rows do not fill the table, so a short list loads more only when
    // pulled up by the whole height).
    double bottomOffset();
    void followPullWhileLoading(ScrollView& scrollView);
    void followPull(ScrollView& scrollView);
    void stopLoadingComplete();

    std::shared_ptr<View> refreshHeaderView_;
    std::shared_ptr<View> refreshFooterView_;
    std::shared_ptr<Label> refreshLabel_;
    std::shared_ptr<Label> refreshFooterLabel_;
    std::shared_ptr<ImageView> refreshArrow_;
    std::shared_ptr<ImageView> refreshFooterArrow_;
    std::shared_ptr<ActivityIndicatorView> refreshSpinner_;
    std::shared_ptr<ActivityIndicatorView> refreshFooterSpinner_;
    bool isDragging_ = false;
    bool isLoading_ = false;
    std::string textPull_;
    std::string textPullUp_;
    std::string textRelease_;
    std::string textReleaseUp_;
    std::string textLoading_;
    TimerEvent baseRefreshEnd_;
};

}  // namespace hv
