#pragma once

#include <memory>
#include <optional>

#include "BVBaseDelegate.h"
#include "Classes/views/DirectPlayTable.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/TableView.h"

namespace hv {

class GestureRecognizer;
class LongPressGestureRecognizer;
class SwipeGestureRecognizer;

// The table of every table screen: a long press on a row becomes the
// screen's directPlayWithIndexPath (its context menu or direct play), a
// swipe to the right its backOut; the screen hears of every touch that
// begins in the table; and the application's activity spinner (tag -4710)
// stays above the rows added after it. The recognisers take only touches on
// a row's content or the table itself, never on a control inside a cell: a
// control that plays its row when held asks the table (DirectPlayTable).
// The base delegate is not owned. Main thread only.
class BVTableView : public TableView, public DirectPlayTable {
public:
    static constexpr int kSpinnerTag = -4710;

    explicit BVTableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    std::string className() const override { return "BVTableView"; }

    void setBaseDelegate(std::weak_ptr<BVBaseDelegate> delegate) { baseDelegate_ = std::move(delegate); }
    std::shared_ptr<BVBaseDelegate> baseDelegate() const { return baseDelegate_.lock(); }
    View* spinner() const { return spinner_; }
    // A slot for the screens; the table never reads it.
    const std::optional<IndexPath>& selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::optional<IndexPath> path) { selectedIndex_ = std::move(path); }

    // The base delegate's directPlayWithIndexPath.
    void directPlayWithIndexPath(const IndexPath& path) override;

    void didAddSubview(View* view) override;
    void willRemoveSubview(View* view) override;
    void touchesBegan(const TouchList& touches) override;

private:
    bool takesTouch(const Touch& touch);
    void directPlay(GestureRecognizer& recognizer);
    void doSwipe(GestureRecognizer& recognizer);
    void doUnhighlight();

    std::weak_ptr<BVBaseDelegate> baseDelegate_;
    View* spinner_ = nullptr;
    std::optional<IndexPath> selectedIndex_;
    IndexPath unhighlightPath_;
    TimerEvent unhighlight_;
};

}  // namespace hv
