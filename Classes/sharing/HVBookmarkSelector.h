#pragma once

#include <memory>
#include <string>

#include "Classes/tablescreen/BVFundament.h"
#include "Classes/library/ListListener.h"
#include "HVBookmarkSelectorDelegate.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class Button;
class Image;
class TableViewCell;

// The web bookmarks on one screen, in two roles. The editor (made by class
// name "HVBookmarkSelector" from the home menu's "WebApps Setup") is in
// editing mode from the start: bookmarks are deleted and their "My Apps"
// buttons switched, which the home menu shows as web applications once the
// editor is left. The picker (the browser's bookmark button, in a popover
// wrapper) offers "Add bookmark: <title>" for the shown page in section 0
// and the bookmarks in section 1; a chosen bookmark's address goes to the
// delegate, and either choice leaves the popover. Icons arrive from the
// artwork loader by address; for each bookmark's address the widest icon
// loaded in this run is kept. Main thread only.
class HVBookmarkSelector : public BVFundament, public ListListener {
public:
    // The editor; title and command are ignored.
    HVBookmarkSelector(const std::string& rootTitle, const Value& command);
    // The picker for a page's record ({"title", "url", "allIcons",
    // optionally "iconUrl"}); nil offers nothing to add.
    explicit HVBookmarkSelector(const Value& newBookmark);
    ~HVBookmarkSelector() override;

    // Not owned: a delegate gone before the choice hears nothing.
    void setDelegate(std::weak_ptr<HVBookmarkSelectorDelegate> delegate) { delegate_ = std::move(delegate); }
    HVBookmarkSelectorDelegate* delegate() const { return delegate_.lock().get(); }

    // Reads (or sets up) the list and reloads the table.
    void getAllBookmarks();
    const Value& allBookmarks() const { return allBookmarks_; }
    const Value& newBookmark() const { return newBookmark_; }
    bool inMainView() const { return inMainView_; }
    // The edit button's title for the present mode.
    std::string getEditLabel() const;
    // Closes the modal presentation of its navigation controller.
    void dismissMe();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setEditing(bool editing, bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView& table, int section) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool canEditRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& path) override;
    int indentationLevelForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

    // Icons loaded by address (row -1); other rows are not this screen's.
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& address) override;

    // Forgets the widest icons kept in this run.
    static void resetClassStateForTesting();

private:
    explicit HVBookmarkSelector(Value newBookmark, bool inMainView);
    bool hasRecordToAdd() const { return newBookmark_.isDictionary(); }
    // The record a row shows: the one to add, or a bookmark; nil outside.
    Value recordAt(const IndexPath& path) const;
    void configureCell(TableViewCell& cell, const IndexPath& path);
    void showIcon(TableViewCell& cell, const Value& record);
    void requestCandidateIcons(TableViewCell& cell, Value& record, bool isRecordToAdd);
    std::shared_ptr<Button> myAppsButton(const Value& record);
    void myAppsButtonTapped(Button& button);
    bool takeIcon(Value& record, const std::shared_ptr<Image>& image, const std::string& address);
    void addRecordToList();
    void selectBookmark(int row);
    void leavePopover();
    void listenForIcons();
    void storeList() const;

    std::weak_ptr<HVBookmarkSelectorDelegate> delegate_;
    Value newBookmark_;
    Value allBookmarks_ = Value::array({});
    bool inMainView_;
    bool menuChanged_ = false;
    Registration iconListener_;
};

}  // namespace hv
