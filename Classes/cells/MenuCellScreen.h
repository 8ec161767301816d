#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/IndexPath.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Color.h"

namespace hv {

class DrawableImage;
class TableView;
class TextField;
class View;

// What a menu-item cell asks of the server-menu screen that draws it. The
// screen lives in a library above the cells, so it implements this beside
// the list-screen template; the operations named as the template's take
// its answers (a screen deriving from both forwards those it does not
// override). Main thread only.
class MenuCellScreen {
public:
    virtual ~MenuCellScreen() = default;

    // The table the rows are in, its rows and its letter index.
    virtual TableView& cellTableView() = 0;
    virtual int count() const = 0;
    virtual int minRowsForIndex() const = 0;
    virtual bool offsetItem() const = 0;
    virtual int rowsInSection(int section) = 0;
    // As if the row had been tapped.
    virtual void selectRow(const IndexPath& path) = 0;
    // A cover of a grid row was tapped: the item's path in the list's own
    // sections (one item per row), which a grid screen maps to its rows.
    virtual void selectContentRow(const IndexPath& path) { selectRow(path); }
    // A cover was held: the item's context menu (or its direct play).
    virtual void contextMenuForContentRow(const IndexPath& path) = 0;

    // The cells need artwork: the screen listens for arriving album (and,
    // with track images, track) artwork from now on.
    virtual void setImageLoader(bool trackImages) = 0;
    // The check of a playable link found in a row's text; the screen
    // writes the result into the item and redraws its visible cell.
    virtual void queueLinkCheck(const std::string& link, const Value& item) = 0;

    // Whether any of the screen's rows shows a menu icon: the rows without
    // one then keep its room, so that the titles line up.
    virtual bool rowsShowMenuIcons() = 0;

    // What kind of menu the screen is.
    virtual bool isMenu() const = 0;
    virtual bool isContextMenu() const = 0;
    virtual bool useTouchToPlay() const = 0;

    // The screen's colours and the parts it draws light in a now-playing
    // container.
    virtual Color bvTextColor() const = 0;
    virtual Color bvLightTextColor() const = 0;
    virtual Color bvBackgroundColor() const = 0;
    virtual std::shared_ptr<View> bvAccessoryView() const = 0;
    virtual std::shared_ptr<DrawableImage> bvMenuImage(const std::shared_ptr<DrawableImage>& image) const = 0;

    // The play mode word ("load", "add", "insert"; nil without a control),
    // the text of the play-all row and whether shuffling is offered.
    virtual Value playMode() const = 0;
    virtual std::string specialItemTrackText(bool play) const = 0;
    virtual bool usePlayShuffled() const = 0;

    // ---- what the control rows (input, choice, slider, switch) need
    // The colour of a row's current choice.
    virtual Color bvSelectionColor() const = 0;
    // A menu of the slideshow style: every row with an icon shows it large.
    virtual bool isSlideshow() const = 0;
    // The list is being replaced: typed values are not stored.
    virtual bool dataInvalid() const = 0;
    // The row's action of that name ("do", "on", "off") resolved among the
    // item's and the menu's; nil when there is none.
    virtual Value findAction(const std::string& name, const Value& item,
                             const std::optional<IndexPath>& path) const = 0;
    // Sends a resolved action for the item; 0 sent, -1 not.
    virtual int doAction(const Value& action, const Value& item, bool noNext) = 0;
    // A row's text field: editing began (the screen keeps it in view above
    // the keyboard), ended, or its Send key was pressed (as a tap on the row).
    virtual void textFieldDidBeginEditing(TextField& field) = 0;
    virtual void textFieldDidEndEditing(TextField& field) = 0;
    virtual bool textFieldShouldReturn(TextField& field) = 0;
};

}  // namespace hv
