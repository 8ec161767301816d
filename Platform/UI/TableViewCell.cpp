/*
 * Lays out and draws one table row, and passes touches on its controls to the table that is its
 * superview. State changes lead to updateParts for the controls around the content, to
 * updateSelection for the highlighted look, or to a plain request for layout or drawing. syncParts
 * turns the state into subviews, computeLayout turns it into frames without moving a view, and
 * applyLayout writes those frames, so an animation can know its target before anything moves.
 * syncParts must run before computeLayout, which reads the accessory and Delete button that
 * syncParts and showDeleteConfirmation leave behind.
 */
#include "TableViewCell.h"

#include <algorithm>

#include "Animator.h"
#include "Button.h"
#include "GraphicsContext.h"
#include "ImageView.h"
#include "Label.h"
#include "TableCellAccessory.h"
#include "TableCellButton.h"
#include "TableCellSelectionView.h"
#include "TableReorderControl.h"
#include "TableView.h"

namespace hv {

namespace {

// The platform's cell metrics: the margin around text and image, the gap
// between the accessory and the right edge, the Delete button.
constexpr double kTableViewCellMargin = 10;
// Also kept to the right of the Delete button, and between an accessory and a reorder control or
// Delete button beside it.
constexpr double kAccessoryGap = 10;
constexpr Size kDetailButtonSize{29, 31};
constexpr double kDeleteButtonHeight = 30;
constexpr double kDeleteButtonPadding = 12;
constexpr double kDeleteButtonMinimumWidth = 64;
constexpr double kGroupCornerRadius = 8;
// How long the parts take to come and go, and a deselection to fade.
constexpr double kTransitionDuration = 0.3;

std::shared_ptr<Label> makeLabel(std::shared_ptr<Font> font, const Color& color) {
    auto label = std::make_shared<Label>();
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setHighlightedTextColor(Color::whiteColor());
    return label;
}

std::shared_ptr<Button> makeDeleteButton() {
    auto button = std::make_shared<Button>();
    button->setBackgroundColor(Color::rgb255(206, 32, 32));
    button->layer().cornerRadius = 6;
    button->layer().borderWidth = 1;
    button->layer().borderColor = Color::rgb255(140, 18, 18);
    button->setTitleColor(Color::whiteColor(), StateNormal);
    return button;
}

}  // namespace

// detailTextLabel_ stays null outside the Value1 and Subtitle styles, so shared code has to check
// it. The image view is created here but joins the content view only in applyLayout, once it has
// an image.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), style_(style), contentView_(std::make_shared<View>()),
      imageView_(std::make_shared<ImageView>()), selectionView_(std::make_shared<TableCellSelectionView>()) {
    bool value1 = style == TableViewCellStyle::Value1, subtitle = style == TableViewCellStyle::Subtitle;
    textLabel_ = makeLabel(Font::boldSystemFontOfSize(value1 ? 17 : subtitle ? 18 : 20), Color::black());
    contentView_->addSubview(textLabel_);
    if (value1) {
        detailTextLabel_ = makeLabel(Font::systemFontOfSize(17), Color::rgb255(56, 84, 135));
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
    } else if (subtitle) {
        detailTextLabel_ = makeLabel(Font::systemFontOfSize(14), Color::rgb255(128, 128, 128));
        contentView_->addSubview(detailTextLabel_);
    }
    addSubview(contentView_);
}

std::string TableViewCell::displayedText() const { return textLabel_->text(); }

// The flags are cleared first because both update calls read them. Text, image, accessories and
// the editing state are left as they were.
void TableViewCell::prepareForReuse() {
    highlighted_ = selected_ = false;
    showingDeleteConfirmation_ = false;
    setAlpha(1);
    updateSelection(false);
    updateParts(false);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    updateParts(false);
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // If the outgoing view is on show it leaves the cell here. Setting the same view again
    // therefore takes it out, and updateParts puts it back.
    if (accessoryView_ && accessoryView_ == shownAccessory_) {
        accessoryView_->removeFromSuperview();
        shownAccessory_.reset();
    }
    accessoryView_ = std::move(view);
    updateParts(false);
}

void TableViewCell::setEditingAccessoryView(std::shared_ptr<View> view) {
    if (editingAccessoryView_ && editingAccessoryView_ == shownAccessory_) {
        editingAccessoryView_->removeFromSuperview();
        shownAccessory_.reset();
    }
    editingAccessoryView_ = std::move(view);
    updateParts(false);
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType type) {
    editingAccessoryType_ = type;
    updateParts(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    updateSelection(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    updateSelection(animated);
}

void TableViewCell::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // syncParts shows the Delete button by this flag alone, whether or not the cell is editing, so
    // without the reset the button would outlive the editing mode.
    if (!editing) showingDeleteConfirmation_ = false;
    updateParts(animated);
}

void TableViewCell::setIndentationLevel(int level) {
    indentationLevel_ = level;
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(double width) {
    indentationWidth_ = width;
    setNeedsLayout();
}

void TableViewCell::setImageSlotWidth(double width) {
    if (imageSlotWidth_ == width) return;
    imageSlotWidth_ = width;
    setNeedsLayout();
}

// The control is kept after it leaves the cell, so its existence proves nothing; it must also have
// a superview.
View* TableViewCell::reorderControl() const {
    return showsReorderControl_ && reorderControl_ && reorderControl_->superview() ? reorderControl_.get() : nullptr;
}

void TableViewCell::setShowsReorderControl(bool shows) {
    showsReorderControl_ = shows;
    updateParts(false);
}

// Needs both layout and drawing: the line takes one point of height from the parts, and drawRect
// paints it.
void TableViewCell::setSeparator(bool shows, const Color& color) {
    if (showsSeparator_ == shows && separatorColor_ == color) return;
    showsSeparator_ = shows;
    separatorColor_ = color;
    setNeedsLayout();
    setNeedsDisplay();
}

// Drawing is enough, as computeLayout does not read the group position.
void TableViewCell::setGroupPosition(GroupPosition position) {
    if (groupPosition_ == position) return;
    groupPosition_ = position;
    setNeedsDisplay();
}

void TableViewCell::setTrailingMargin(double margin) {
    if (trailingMargin_ == margin) return;
    trailingMargin_ = margin;
    setNeedsLayout();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle style, bool indents) {
    editingStyle_ = style;
    indentsWhileEditing_ = indents;
    updateParts(false);
}

// The button is made on first use and then kept. Its title is set before updateParts because
// computeLayout measures the button to find its width. When hiding, the title is ignored.
void TableViewCell::showDeleteConfirmation(bool shows, const std::string& title, bool animated) {
    showingDeleteConfirmation_ = shows;
    if (shows) {
        if (!deleteButton_) {
            deleteButton_ = makeDeleteButton();
            deleteButton_->addTarget(this, &TableViewCell::deleteButtonTapped, TouchUpInside);
        }
        deleteButton_->setTitle(title, StateNormal);
        deleteButton_->setAccessibilityLabel(title);
    }
    updateParts(animated);
}

// Looks at the direct superview only. A cell that sits in no table, or is wrapped in another view,
// gets nullptr and its controls' actions are dropped.
TableView* TableViewCell::table() const { return dynamic_cast<TableView*>(superview()); }

void TableViewCell::editingControlTapped() {
    if (TableView* t = table()) t->editingControlTapped(*this);
}

void TableViewCell::accessoryButtonTapped() {
    if (TableView* t = table()) t->accessoryButtonTapped(*this);
}

void TableViewCell::deleteButtonTapped() {
    if (TableView* t = table()) t->deleteButtonTapped(*this);
}

// One handler serves touch down, drags, releases and cancel. The cast holds because only
// reorderControl_ is given this action.
void TableViewCell::reorderTouched(Control& control) {
    TableView* t = table();
    if (!t) return;
    auto& reorder = static_cast<TableReorderControl&>(control);
    Point location = t->convertPointFrom(reorder.touchLocation(), nullptr);
    // Tracking that has stopped is what marks the end of the drag, whether the finger was lifted
    // or the touch cancelled.
    if (!reorder.isTracking()) return t->rowMoveEnded();
    t->rowMoveFollowed(*this, location);
}

// The Delete confirmation hides any accessory; otherwise a custom view for the current mode wins
// over that mode's type. The modes do not fall back on each other: an editing cell with only
// accessoryView_ set shows none, as editingAccessoryType_ starts as None.
std::shared_ptr<View> TableViewCell::wantedAccessory() {
    if (showingDeleteConfirmation_) return nullptr;
    if (!editing_ && accessoryView_) return accessoryView_;
    if (editing_ && editingAccessoryView_) return editingAccessoryView_;
    TableViewCellAccessoryType type = editing_ ? editingAccessoryType_ : accessoryType_;
    if (type == TableViewCellAccessoryType::None) return nullptr;
    // The standard accessory is reused until another type is asked for. The replaced one is still
    // held by shownAccessory_, so syncParts can take it out of the cell.
    if (!standardAccessory_ || standardAccessoryType_ != type) {
        if (type == TableViewCellAccessoryType::DetailDisclosureButton) {
            auto button = std::make_shared<TableCellButton>(TableCellButton::Kind::DetailDisclosure);
            button->addTarget(this, &TableViewCell::accessoryButtonTapped, TouchUpInside);
            standardAccessory_ = button;
        } else {
            standardAccessory_ = std::make_shared<TableCellAccessory>(type);
        }
        standardAccessoryType_ = type;
    }
    return standardAccessory_;
}

// Adds the part when wanted and missing, removes it when shown and not
// wanted; whether it was added.
bool TableViewCell::showPart(View* part, bool wanted) {
    if (!part) return false;
    bool shown = part->superview() == this;
    if (shown && !wanted) part->removeFromSuperview();
    if (shown || !wanted) return false;
    addSubview(part->shared_from_this());
    return true;
}

// Parts are created when first needed and kept by their members after removal, so the raw pointers
// returned stay owned by the cell.
std::vector<View*> TableViewCell::syncParts() {
    bool editingControl = editing_ && editingStyle_ != TableViewCellEditingStyle::None;
    if (editingControl) {
        auto kind = editingStyle_ == TableViewCellEditingStyle::Insert ? TableCellButton::Kind::Insert
                                                                       : TableCellButton::Kind::Delete;
        if (!editingControl_) {
            editingControl_ = std::make_shared<TableCellButton>(kind);
            editingControl_->addTarget(this, &TableViewCell::editingControlTapped, TouchUpInside);
        }
        editingControl_->setKind(kind);
        editingControl_->setAccessibilityLabel(editingControl_->accessibilityLabel() + " " +
                                               (textLabel_->text().empty() ? "row" : textLabel_->text()));
        editingControl_->setTurned(showingDeleteConfirmation_);
    }
    // The reorder control gives way to the Delete button. computeLayout repeats this condition to
    // reserve the room, so the two must change together.
    bool reorder = editing_ && showsReorderControl_ && !showingDeleteConfirmation_;
    if (reorder && !reorderControl_) {
        reorderControl_ = std::make_shared<TableReorderControl>();
        reorderControl_->addTarget(this, &TableViewCell::reorderTouched,
                                   TouchDown | TouchDragInside | TouchDragOutside | TouchUpInside | TouchUpOutside |
                                       TouchCancel);
    }
    std::shared_ptr<View> accessory = wantedAccessory();
    // The old accessory has to go before the member is overwritten, since the show call below
    // knows only the new one and does nothing for null.
    if (shownAccessory_ && shownAccessory_ != accessory) shownAccessory_->removeFromSuperview();
    shownAccessory_ = accessory;

    std::vector<View*> added;
    auto show = [&](View* part, bool wanted) {
        if (showPart(part, wanted)) added.push_back(part);
    };
    show(editingControl_.get(), editingControl);
    show(shownAccessory_.get(), shownAccessory_ != nullptr);
    show(reorderControl_.get(), reorder);
    show(deleteButton_.get(), showingDeleteConfirmation_);
    return added;
}

// Without animation the frames wait for the next layoutSubviews. With it they are computed now.
// Only arriving parts fade; syncParts has already removed the leaving ones.
void TableViewCell::updateParts(bool animated) {
    std::vector<View*> added = syncParts();
    if (!animated) return setNeedsLayout();
    Layout target = computeLayout();
    // What comes fades in where it goes; what stays moves there.
    for (auto& [part, frame] : partFrames(target)) {
        // showPart never reports a null part as added, so this test also skips the parts that do
        // not exist.
        if (std::find(added.begin(), added.end(), part) == added.end()) continue;
        part->setFrame(frame);
        part->setAlpha(0);
    }
    Animator::animate(kTransitionDuration, [&] {
        applyLayout(target);
        for (View* part : added) part->setAlpha(1);
    });
}

// Works in the content view's coordinates, from left to right: image, then the labels in what is
// left.
void TableViewCell::placeContent(Layout& layout, double width, double height) const {
    double slot = imageSlotWidth_;
    if (auto& image = imageView_->image()) {
        Size size = image->size();
        // Scales in proportion: an 80 by 60 image in a slot of 40 becomes 40 by 30.
        if (slot > 0 && size.width > slot) size = {slot, size.height * slot / size.width};
        size.height = std::min(size.height, height);
        // With no slot set the image's own width serves as one, which makes the centring offset
        // below zero.
        if (slot <= 0) slot = size.width;
        layout.image = {kTableViewCellMargin + (slot - size.width) / 2, (height - size.height) / 2, size.width,
                        size.height};
    }
    // A slot or image 40 wide starts the text at 10 + 40 + 10 = 60; with neither, it starts at 10.
    double x = slot > 0 ? kTableViewCellMargin + slot + kTableViewCellMargin : kTableViewCellMargin;
    double textRight = width - kTableViewCellMargin;
    if (style_ == TableViewCellStyle::Subtitle) return stackLabels(layout, x, std::max(textRight - x, 0.0), height);
    // The detail text takes its width first and the title gets the rest. With a width of 300, x at
    // 10 and a detail 80 wide, the detail starts at 210 and the title ends at 200, so it is 190
    // wide. An empty detail leaves the title the whole width.
    if (detailTextLabel_ && !detailTextLabel_->text().empty()) {
        double detailWidth = std::min(detailTextLabel_->sizeThatFits({}).width, std::max(textRight - x, 0.0));
        layout.detail = {textRight - detailWidth, 0, detailWidth, height};
        textRight = layout.detail.minX() - kTableViewCellMargin;
    }
    layout.text = {x, 0, std::max(textRight - x, 0.0), height};
}

// The title line over the detail line, the pair centred in the row; a row
// without detail text centres its title alone.
void TableViewCell::stackLabels(Layout& layout, double x, double width, double height) const {
    double textHeight = textLabel_->font()->lineHeight();
    double detailHeight = detailTextLabel_->text().empty() ? 0 : detailTextLabel_->font()->lineHeight();
    double top = std::max((height - textHeight - detailHeight) / 2, 0.0);
    layout.text = {x, top, width, textHeight};
    layout.detail = {x, top + textHeight, width, detailHeight};
}

// Works inward from the right edge: Delete button, reorder control and accessory each move `right`
// to their own left edge, and the content gets what remains between `left` and `right`.
TableViewCell::Layout TableViewCell::computeLayout() const {
    Layout layout;
    Rect b = bounds();
    // Keeps the parts above the separator that drawRect paints in the last point: a 44 point row
    // leaves them 43.
    double height = std::max(b.height() - (showsSeparator_ ? 1 : 0), 0.0);
    // Level 2 at the default width of 10 moves the content by 20. The editing control is not
    // indented and stays at 0.
    double left = indentationLevel_ * indentationWidth_;
    // An editing row makes room for the editing control even when it shows
    // none, so that a screen can put its own mark there.
    if (editing_ && indentsWhileEditing_) left += TableCellButton::kEditingControlWidth;
    if (editing_ && editingStyle_ != TableViewCellEditingStyle::None)
        layout.editingControl = {0, 0, TableCellButton::kEditingControlWidth, height};
    double right = b.width() - trailingMargin_;
    if (showingDeleteConfirmation_ && deleteButton_) {
        // A title 30 wide gives 30 + 24 = 54, raised to the minimum of 64; one 50 wide gives 74.
        double width = std::max(deleteButton_->sizeThatFits({}).width + 2 * kDeleteButtonPadding,
                                kDeleteButtonMinimumWidth);
        layout.deleteButton = {right - kAccessoryGap - width, (height - kDeleteButtonHeight) / 2, width,
                               kDeleteButtonHeight};
        right = layout.deleteButton.minX();
    }
    if (editing_ && showsReorderControl_ && !showingDeleteConfirmation_) {
        layout.reorderControl = {right - TableReorderControl::kWidth, 0, TableReorderControl::kWidth, height};
        right = layout.reorderControl.minX();
    }
    if (shownAccessory_) {
        // The type alone is not enough, because a custom view may be on show while a detail button
        // is still cached.
        bool detailButton = shownAccessory_ == standardAccessory_ &&
                            standardAccessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton;
        // Other accessories keep the size of their own frame and only their position is set, so a
        // custom view must come with its size.
        Size size = detailButton ? kDetailButtonSize : shownAccessory_->frame().size;
        layout.accessory = {right - kAccessoryGap - size.width, (height - size.height) / 2, size.width, size.height};
        right = layout.accessory.minX();
    }
    layout.content = {left, 0, std::max(right - left, 0.0), height};
    placeContent(layout, layout.content.width(), height);
    return layout;
}

// The pointers may be null, and a part the state does not ask for is paired with a default Rect.
// Callers have to filter both.
std::vector<std::pair<View*, Rect>> TableViewCell::partFrames(const Layout& layout) const {
    return {{editingControl_.get(), layout.editingControl},
            {shownAccessory_.get(), layout.accessory},
            {reorderControl_.get(), layout.reorderControl},
            {deleteButton_.get(), layout.deleteButton}};
}

void TableViewCell::applyLayout(const Layout& layout) {
    // The selection spans the whole cell, under the accessory and controls too, but stops above
    // the separator.
    selectionView_->setFrame({0, 0, bounds().width(), layout.content.height()});
    contentView_->setFrame(layout.content);
    for (auto& [part, frame] : partFrames(layout)) {
        // A part that was removed but kept is left alone until it is shown again.
        if (part && part->superview() == this) part->setFrame(frame);
    }
    // A cell without an image holds no image view.
    if (!imageView_->image()) {
        imageView_->removeFromSuperview();
    } else if (imageView_->superview() != contentView_.get()) {
        // Index 0 puts the image behind the labels.
        contentView_->insertSubview(imageView_, 0);
    }
    imageView_->setFrame(layout.image);
    textLabel_->setFrame(layout.text);
    if (detailTextLabel_) detailTextLabel_->setFrame(layout.detail);
}

// Syncs again so that computeLayout sees the current accessory. The list of added parts is
// dropped, so parts first added here appear without a fade.
void TableViewCell::layoutSubviews() {
    syncParts();
    applyLayout(computeLayout());
}

// Walks the whole tree below the view, so views that a screen nests in the content are reached
// too. The view passed in is not itself changed.
void TableViewCell::highlightContent(View& view, bool highlighted) {
    for (auto& sub : view.subviews()) {
        if (auto* part = dynamic_cast<Highlightable*>(sub.get())) part->setHighlighted(highlighted);
        highlightContent(*sub, highlighted);
    }
}

// With the selection style None the flags are still kept, but nothing of them is shown.
bool TableViewCell::showsSelection() const {
    return (highlighted_ || selected_) && selectionStyle_ != TableViewCellSelectionStyle::None;
}

void TableViewCell::updateSelection(bool animated) {
    bool shows = showsSelection();
    highlightContent(*contentView_, shows);
    // The accessory lies outside the content view, so highlightContent does not reach it. Detail
    // buttons and custom accessory views are not changed here.
    if (auto* accessory = dynamic_cast<TableCellAccessory*>(shownAccessory_.get())) accessory->setHighlighted(shows);
    if (shows) {
        selectionView_->setStyle(selectionStyle_);
        // An earlier fade may have left the alpha at 0.
        selectionView_->setAlpha(1);
        if (selectionView_->superview() != this) insertSubview(selectionView_, 0);
        selectionView_->setFrame({0, 0, bounds().width(), contentView_->frame().height()});
        return;
    }
    if (selectionView_->superview() != this) return;
    if (!animated) return selectionView_->removeFromSuperview();
    // The completion can run after the cell is gone, so it holds the cell weakly.
    std::weak_ptr<View> weak = weak_from_this();
    Animator::animate(kTransitionDuration, [&] { selectionView_->setAlpha(0); }, [weak](bool) {
        auto self = std::static_pointer_cast<TableViewCell>(weak.lock());
        // The row may have been selected again during the fade; removing the view then would take
        // away the new selection.
        if (self && !self->showsSelection()) self->selectionView_->removeFromSuperview();
    });
}

// An ungrouped cell's drawRect paints the line without asking showsSeparator_, so this has to be
// false when there is neither a line nor a group.
bool TableViewCell::drawsContent() const { return showsSeparator_ || groupPosition_ != GroupPosition::None; }

void TableViewCell::drawGroup(GraphicsContext& context) const {
    Rect b = bounds();
    bool roundTop = groupPosition_ == GroupPosition::Top || groupPosition_ == GroupPosition::Single;
    bool roundBottom = groupPosition_ == GroupPosition::Bottom || groupPosition_ == GroupPosition::Single;
    // A row below another leaves its top edge to the other's bottom edge.
    double top = roundTop ? b.minY() + 0.5 : b.minY() - 1, bottom = b.maxY() - 0.5;
    double left = b.minX() + 0.5, right = b.maxX() - 0.5, middle = (top + bottom) / 2;
    double topRadius = roundTop ? kGroupCornerRadius : 0, bottomRadius = roundBottom ? kGroupCornerRadius : 0;
    context.clipToRect(b);
    context.beginPath();
    // Starting halfway down the left side lets each corner be reached along a straight edge. A
    // radius of 0 gives a square corner.
    context.moveTo({left, middle});
    context.addArcToPoint({left, top}, {b.midX(), top}, topRadius);
    context.addArcToPoint({right, top}, {right, middle}, topRadius);
    context.addArcToPoint({right, bottom}, {b.midX(), bottom}, bottomRadius);
    context.addArcToPoint({left, bottom}, {left, middle}, bottomRadius);
    context.closePath();
    context.setFillColor(Color::whiteColor());
    context.setStrokeColor(separatorColor_);
    context.setLineWidth(1);
    context.drawPath();
}

void TableViewCell::drawRect(GraphicsContext& context, const Rect&) {
    // A grouped row needs no separate separator, as the bottom edge of its outline is drawn in the
    // separator colour.
    if (groupPosition_ != GroupPosition::None) return drawGroup(context);
    Rect b = bounds();
    context.setFillColor(separatorColor_);
    context.fillRect({b.minX(), b.maxY() - 1, b.width(), 1});
}

}  // namespace hv
