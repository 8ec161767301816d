#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TableViewTypes.h"
#include "View.h"

namespace hv {

class Button;
class Control;
class ImageView;
class Label;
class TableCellButton;
class TableCellSelectionView;
class TableReorderControl;
class TableView;

// A row of a table view: the content view that holds what the row shows
// (an image view and a text label, in the value-1 style a detail label at
// the right too, in the subtitle style a smaller grey one under the text), the accessory at the right (a disclosure indicator, a
// detail disclosure button whose tap reaches the table's delegate, a
// checkmark, or a view of its own), and while editing the editing control
// at the left, the content indented. A highlighted or selected cell shows
// the selection colour behind its content and its labels in their
// highlighted colours. The table gives a cell back for reuse by its
// identifier after prepareForReuse. Main thread only.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "TableViewCell"; }
    std::string displayedText() const override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle style() const { return style_; }
    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    View& contentView() const { return *contentView_; }
    Label& textLabel() const { return *textLabel_; }
    // nullptr in the default style.
    Label* detailTextLabel() const { return detailTextLabel_.get(); }
    ImageView& imageView() const { return *imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown in place of the accessory type's; nullptr for none.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    // Shown in place of the editing accessory type while editing.
    const std::shared_ptr<View>& editingAccessoryView() const { return editingAccessoryView_; }
    void setEditingAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType type);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    // Set by the table as it edits.
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double width);
    // The room kept at the left for the image, shown or not, so that the
    // texts of rows with and without an image line up: the image centred
    // in it, a wider one scaled down to it. 0 (the default): the image
    // takes its own width, and a row without one keeps no room.
    void setImageSlotWidth(double width);
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool shows);
    // The control a finger drags the row by; nullptr while it is not shown.
    View* reorderControl() const;
    // The Delete button is showing (a delete control was tapped, or the row
    // was swiped to the left).
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }

    void layoutSubviews() override;
    bool drawsContent() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    friend class TableView;
    // Where a row of a grouped table is in its group (plain tables: None).
    enum class GroupPosition { None, Top, Middle, Bottom, Single };
    // Where the parts of the cell go in its bounds, and the labels and the
    // image in the content view's.
    struct Layout {
        Rect content, editingControl, accessory, reorderControl, deleteButton;
        Rect image, text, detail;
    };

    // What the table sets as it shows the cell.
    void setSeparator(bool shows, const Color& color);
    void setGroupPosition(GroupPosition position);
    // Room kept free at the right (for the section index).
    void setTrailingMargin(double margin);
    void setEditingStyle(TableViewCellEditingStyle style, bool indents);
    void showDeleteConfirmation(bool shows, const std::string& title, bool animated);

    // The parts' actions: they reach the table the cell is in.
    TableView* table() const;
    void editingControlTapped();
    void accessoryButtonTapped();
    void deleteButtonTapped();
    void reorderTouched(Control& control);

    // Adds the parts the state asks for and removes the others; returns
    // those added.
    std::vector<View*> syncParts();
    bool showPart(View* part, bool wanted);
    // The accessory the state shows: the accessory view, or a standard one.
    std::shared_ptr<View> wantedAccessory();
    void updateParts(bool animated);
    Layout computeLayout() const;
    void placeContent(Layout& layout, double width, double height) const;
    void stackLabels(Layout& layout, double x, double width, double height) const;
    std::vector<std::pair<View*, Rect>> partFrames(const Layout& layout) const;
    void applyLayout(const Layout& layout);
    bool showsSelection() const;
    void updateSelection(bool animated);
    // Every view in the content that has a highlighted look takes the row's.
    static void highlightContent(View& view, bool highlighted);
    void drawGroup(GraphicsContext& context) const;

    std::string reuseIdentifier_;
    TableViewCellStyle style_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> editingAccessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool indentsWhileEditing_ = true;
    int indentationLevel_ = 0;
    double indentationWidth_ = 10;
    double imageSlotWidth_ = 0;
    bool showsReorderControl_ = false;
    bool showingDeleteConfirmation_ = false;

    bool showsSeparator_ = false;
    Color separatorColor_;
    GroupPosition groupPosition_ = GroupPosition::None;
    double trailingMargin_ = 0;
    std::shared_ptr<TableCellSelectionView> selectionView_;
    std::shared_ptr<TableCellButton> editingControl_;
    std::shared_ptr<View> standardAccessory_;
    TableViewCellAccessoryType standardAccessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> shownAccessory_;
    std::shared_ptr<TableReorderControl> reorderControl_;
    std::shared_ptr<Button> deleteButton_;
};

}  // namespace hv
