#pragma once

#include <memory>

#include "NPUIPlaylist.h"
#include "Classes/library/ListListener.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class BarButtonItem;
struct Color;

// The current-playlist page as the iPad shows it, in the panel's playlist
// popover (inside an MPRootIpad): a 480-point table of 75-point rows with
// the album cover and three text lines, the popover's toolbar (select all,
// unselect all, save, trash) and edit button, the popover's height
// following the rows up to 1100 points, and the save dialog and a track's
// context menu pushed inside the popover. Trash outside editing asks to
// clear the playlist. Shared-owned; main thread only.
class NPUIPlaylistPad : public NPUIPlaylist, public ListListener {
public:
    static constexpr double kPlaylistWidth = 480;
    static constexpr double kRowHeight = 75;
    static constexpr double kMaxPopoverHeight = 1100;
    // The tag of a row's cover, beside the page's row views.
    static constexpr int kArtworkTag = 5;

    NPUIPlaylistPad();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    Value cmdLoadDict() const override;
    // The popover's size from the table's content: (480, at most 1100).
    void setPopoverSizeForContent();
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;

    void doTrashItems() override;
    void trashList() override;
    void doSavePlaylist() override;

    // The toolbar's items, for tests: select all, unselect all, save, trash.
    const std::shared_ptr<BarButtonItem>& selectAllItem() const { return selectAll_; }
    const std::shared_ptr<BarButtonItem>& unselectAllItem() const { return unselectAll_; }
    const std::shared_ptr<BarButtonItem>& saveItem() const { return save_; }
    const std::shared_ptr<BarButtonItem>& trashItem() const { return trash_; }

    // The background of a row by its track index's parity.
    static const Color& rowColor(int index);

protected:
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void finalizeEditingTransition(bool editing) override;
    void didMerge() override { schedulePopoverSizing(); }
    void showContextMenu(const Value& track, int index) override;

private:
    void makeToolbarItems();
    void enableToolbarItems();
    void schedulePopoverSizing();
    void pushIntoPopover(std::shared_ptr<ViewController> screen);

    std::shared_ptr<BarButtonItem> selectAll_;
    std::shared_ptr<BarButtonItem> unselectAll_;
    std::shared_ptr<BarButtonItem> save_;
    std::shared_ptr<BarButtonItem> trash_;
    Registration artwork_;
    TimerEvent sizePopover_;
};

}  // namespace hv
