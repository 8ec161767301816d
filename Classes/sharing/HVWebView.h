#pragma once

#include <memory>
#include <string>

#include "HVWebViewDelegate.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/WebView.h"

namespace hv {

class ActivityIndicatorView;
class ImageView;
class Label;
class SearchBar;
class TextField;

// The browser's page view: above the page, inside its scroll view, the URL
// bar (shown when the page is pulled down a little, or asked for) and a
// pull-to-refresh header (a pull of 96 points reloads, "Loading..." shows
// for 2.0 s). Main thread only.
class HVWebView : public WebView {
public:
    static constexpr double kHeaderHeight = 96;
    static constexpr double kBarHeight = 44;
    // A pull at least this far keeps the URL bar in view.
    static constexpr double kBarPull = 22;
    static constexpr double kRefreshShown = 2.0;

    explicit HVWebView(const Rect& frame = {});
    ~HVWebView() override;
    std::string className() const override { return "HVWebView"; }

    // The page and its URL bar report to the same object.
    void setDelegate(const std::shared_ptr<HVWebViewDelegate>& delegate);

    // Shows the header loading, asks the delegate to refresh, retracts it
    // 2.0 s later whatever the load does.
    void startRefresh();
    void stopRefresh();
    bool isRefreshing() const { return refreshing_; }
    // Slides the URL bar into view.
    void showSearchBar();
    // The page's selection, answered on the main loop.
    void selectedText(ScriptResult result);

    SearchBar& searchBar() const { return *searchBar_; }
    TextField& mySearchTextField() const;
    Label& refreshLabel() const { return *refreshLabel_; }
    const std::string& textPull() const { return textPull_; }
    const std::string& textRelease() const { return textRelease_; }
    const std::string& textLoading() const { return textLoading_; }

private:
    class ScrollNotices : public ScrollViewDelegate {
    public:
        explicit ScrollNotices(HVWebView& view) : view_(view) {}
        void scrollViewWillBeginDragging(ScrollView&) override;
        void scrollViewDidScroll(ScrollView&) override;
        void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;

    private:
        HVWebView& view_;
    };

    void makeHeader();
    void makeSearchBar();
    void setTopInset(double top);
    void showPullState(bool release);
    void followHorizontalOffset();

    std::string textPull_;
    std::string textRelease_;
    std::string textLoading_;
    std::shared_ptr<View> refreshHeaderView_;
    std::shared_ptr<Label> refreshLabel_;
    std::shared_ptr<ImageView> refreshArrow_;
    std::shared_ptr<ActivityIndicatorView> refreshSpinner_;
    std::shared_ptr<SearchBar> searchBar_;
    std::shared_ptr<ScrollNotices> notices_;
    std::weak_ptr<HVWebViewDelegate> pageDelegate_;
    bool dragging_ = false;
    bool refreshing_ = false;
    DelayedCalls delayed_;
};

}  // namespace hv
