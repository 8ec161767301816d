#pragma once

namespace hv {

class ScrollView;

// What a scroll view tells of its scrolling, in the platform's order: a
// drag begins, the offset changes (at every change, whatever made it), the
// drag ends, deceleration (a glide or a bounce back) begins and ends; an
// animated scroll ends; a scroll to the top is asked for and done. Each
// does nothing unless overridden.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

}  // namespace hv
