#pragma once

#include "Classes/cells/MenuCellScreen.h"
#include "Classes/tablescreen/BVBase.h"
#include "Classes/tablescreen/BVTableView.h"

namespace hv {

// A list screen whose rows are drawn by the menu-item cells (the server
// menus, the albums): it answers the cells' questions with the template's
// answers. Main thread only.
class BVCellScreen : public BVBase, public MenuCellScreen {
public:
    using BVBase::BVBase;

    TableView& cellTableView() override { return tableView(); }
    int count() const override { return BVBase::count(); }
    int minRowsForIndex() const override { return BVBase::minRowsForIndex(); }
    bool offsetItem() const override { return BVBase::offsetItem(); }
    int rowsInSection(int section) override { return numberOfRowsInSection(tableView(), section); }
    void selectRow(const IndexPath& path) override { didSelectRowAtIndexPath(tableView(), path); }
    void contextMenuForContentRow(const IndexPath& path) override { directPlayWithIndexPath(path); }
    // Album artwork reaches these screens through their class's listeners.
    void setImageLoader(bool) override {}
    void queueLinkCheck(const std::string&, const Value&) override {}
    // Album rows show their covers, no menu icons.
    bool rowsShowMenuIcons() override { return false; }
    bool isMenu() const override { return false; }
    bool isContextMenu() const override { return false; }
    bool useTouchToPlay() const override { return false; }
    Color bvTextColor() const override { return BVBase::bvTextColor(); }
    Color bvLightTextColor() const override { return BVBase::bvLightTextColor(); }
    Color bvBackgroundColor() const override { return BVBase::bvBackgroundColor(); }
    std::shared_ptr<View> bvAccessoryView() const override { return BVBase::bvAccessoryView(); }
    std::shared_ptr<DrawableImage> bvMenuImage(const std::shared_ptr<DrawableImage>& image) const override {
        return BVBase::bvMenuImage(image);
    }
    Value playMode() const override { return BVBase::playMode(); }
    std::string specialItemTrackText(bool play) const override { return BVBase::specialItemTrackText(play); }
    bool usePlayShuffled() const override { return BVBase::usePlayShuffled(); }
    // Screens other than the server menus carry no control rows.
    Color bvSelectionColor() const override { return BVBase::bvTextColor(); }
    bool isSlideshow() const override { return false; }
    bool dataInvalid() const override { return BVBase::dataInvalid(); }
    Value findAction(const std::string&, const Value&, const std::optional<IndexPath>&) const override {
        return Value();
    }
    int doAction(const Value&, const Value&, bool) override { return -1; }
    void textFieldDidBeginEditing(TextField& field) override { BVBase::textFieldDidBeginEditing(field); }
    void textFieldDidEndEditing(TextField& field) override { BVBase::textFieldDidEndEditing(field); }
    bool textFieldShouldReturn(TextField& field) override { return BVBase::textFieldShouldReturn(field); }
};

}  // namespace hv
