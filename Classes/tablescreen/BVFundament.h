#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "BVBaseDelegate.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class ActionSheet;
class BVTableView;
struct Notification;
class View;

// The base of every table screen: it makes its own table (a BVTableView),
// is its delegate and data source, keeps a text field that is being edited
// in view above the keyboard, ends the editing when the user touches
// elsewhere in the table, sizes itself when shown inside a popover wrapper,
// and runs a confirmed action-sheet action. Subclasses give the rows. Main
// thread only.
class BVFundament : public ViewController,
                    public TableViewDataSource,
                    public TableViewDelegate,
                    public BVBaseDelegate {
public:

    // The way screens are made by class name; both arguments are ignored
    // here (subclasses use them).
    BVFundament(const std::string& title, const Value& command);
    BVFundament();
    ~BVFundament() override;

    BVTableView& tableView();
    bool hasTableView() const { return tableView_ != nullptr; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The popover content size from the table's content: the height within
    // 200 and 1100, the width at least 320 (a content wider than 480 counts
    // as 320), never narrower than the wrapper's first screen.
    virtual void setPopoverSizeForContent();

    // Text fields in the table's cells report here (their delegates call);
    // the end only of an editing whose text was kept, not of one Escape
    // cancelled.
    virtual void textFieldDidBeginEditing(TextField& field);
    virtual void textFieldDidEndEditing(TextField&) {}
    // Return acts as a tap on the field's row.
    virtual bool textFieldShouldReturn(TextField& field);
    TextField* currentEdit() const;
    // The delegate of a text field in one of the table's cells: its begin,
    // end and Return reach this screen while the screen exists.
    TextFieldDelegate cellFieldDelegate();

    // Rows are not edited unless a screen says so (no delete on a swipe).
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return false; }

    void hitNotification(const TouchList& touches) override;
    bool willSwipe(int code) override;

    // The action the next confirmation of an action sheet (its button 0)
    // runs once; other buttons do nothing.
    void setConfirmedAction(std::function<void()> action) { confirmedAction_ = std::move(action); }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index);

protected:
    // A new table for loadView, its delegates this screen.
    std::shared_ptr<BVTableView> makeTable(TableViewStyle style);
    void setTableView(std::shared_ptr<BVTableView> table);
    // The table inside a container that becomes the screen's view.
    void setTableView(std::shared_ptr<BVTableView> table, std::shared_ptr<View> container);
    // Ends the editing of the field being edited, if any.
    void endEditing();
    // Whether the screen is inside a popover wrapper; sizes it on the next
    // turn when it is.
    bool inPopoverWrapper() const;
    void schedulePopoverSizing();

private:
    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);
    View* ownFieldBeingEdited();

    std::shared_ptr<BVTableView> tableView_;
    // The table's frame before a keyboard took room from it; nothing while
    // the table has all of it.
    std::optional<Rect> frameBeforeKeyboard_;
    std::weak_ptr<TextField> currentEdit_;
    std::function<void()> confirmedAction_;
    Registration keyboardShows_;
    Registration keyboardHides_;
    TimerEvent sizePopover_;
};

}  // namespace hv
