/*
 * Shows a menu row with a title over an editable field and writes what was typed back into the
 * item. drawItem keeps the item's "input" dictionary in inputElement_, and showInput sets the
 * field's text, style and keyboard from it. The field's delegate calls processEntry, which stores
 * the value under "initialText" before the screen hears of it. Frames are computed from left_ and
 * right_, which drawItem sets and layoutSubviews uses again once the row's real width is known.
 */
#include "SBCellInput.h"

#include <algorithm>

#include "Classes/pickers/HVTimeInput.h"
#include "Classes/values/HVTimeFormatter.h"
#include "MenuCellScreen.h"
#include "Classes/views/HovraColors.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

namespace hv {

namespace {

const Color kSBCellInputFieldColor = HovraColors::paleBackground();

// Null gives an empty field rather than a printed null; a number or other value is shown by its
// description.
std::string sbCellInputText(const Value& value) {
    if (!value || value.isNull()) return "";
    return value.isString() ? value.string() : value.description();
}

}  // namespace

SBCellInput::SBCellInput() : SBCellBase(TableViewCellStyle::Default, cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBCellInput::produceCell() {
    auto cell = std::make_shared<SBCellInput>();
    // Must wait until the shared_ptr exists: in the constructor weak_from_this() would be empty,
    // and the field's callbacks would take the cell for gone.
    cell->makeParts();
    return cell;
}

// The field calls back through a weak reference: it may outlive the cell
// in a view hierarchy that is going away.
void SBCellInput::makeParts() {
    const double h = kCellHeight;
    field_ = std::make_shared<HVTimeInput>(Rect{11, (h - 27) / 2 + 1, 290, 27});
    field_->setTag(kFieldTag);
    field_->setReturnKeyType(ReturnKeyType::Send);
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setClearButtonMode(TextFieldViewMode::Always);
    field_->setAutocorrectionType(TextAutocorrectionType::No);
    field_->setAutocapitalizationType(TextAutocapitalizationType::None);
    field_->setAutoresizingMask(FlexibleWidth);
    std::weak_ptr<View> alive = weak_from_this();
    // Gives the callbacks the cell, or null once it has been destroyed; they check for null before
    // they touch it.
    auto self = [this, alive] { return alive.expired() ? nullptr : this; };
    TextFieldDelegate delegate;
    delegate.didBeginEditing = [self](TextField& field) {
        SBCellInput* cell = self();
        if (auto screen = cell ? cell->menu() : nullptr) screen->textFieldDidBeginEditing(field);
    };
    delegate.didEndEditing = [self](TextField& field, EditingEnd end) {
        SBCellInput* cell = self();
        // A cancelled edit stores nothing, and the screen is not told of its end.
        if (!cell || end == EditingEnd::Cancelled) return;
        cell->processEntry(field);
        if (auto screen = cell->menu()) screen->textFieldDidEndEditing(field);
    };
    delegate.shouldReturn = [self](TextField& field) {
        SBCellInput* cell = self();
        if (!cell) return false;
        // The value is stored first, so that the screen finds it in the item when it handles the
        // return key.
        cell->processEntry(field);
        if (auto screen = cell->menu()) screen->textFieldShouldReturn(field);
        field.resignFirstResponder();
        return true;
    };
    field_->setDelegate(std::move(delegate));
    contentView().addSubview(field_);
    title_ = addControlTitle({11, 4, 298, h / 2 - 4});
    // The title was added after the field and their first frames overlap (4 to 37.5 against 25 to
    // 52), so the field is raised to stay on top.
    contentView().bringSubviewToFront(field_.get());
}

void SBCellInput::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                           const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    makeStatesForItem(item, list, menu);
    configureAccessoryForItem(item, list.get(), *menu);
    findImageForItem(item, list.get());
    std::shared_ptr<Image> image = getImage();
    SBCellBase::setImage(image);

    left_ = image ? kCellHeight + 11 : 11;
    // With an image, items and a context menu the sides take 86 and 48, which leaves 186 of a
    // 320-point row. The room for items wins over that for an index; the two are never added.
    right_ = 11 + (hasItems() ? 15 : hasIndex() ? 9 : 0) + (menu->isContextMenu() ? 22 : 0);
    Value input = item.isDictionary() ? item.objectForKey("input") : Value();
    // Anything but a dictionary leaves this empty, and processEntry then stores nothing.
    inputElement_ = input.isDictionary() ? input : Value();
    showInput(inputElement_);
    drawControlTitle(*title_, titleFrame(), item, *menu);
    field_->setFrame(fieldFrame());
    contentView().bringSubviewToFront(field_.get());
    setAccessibilityLabel(spokenLabel());
}

// A new row is drawn before the table gives it its width: the title and
// the field take theirs from the row as it is laid out, never from the
// width it had when drawn.
void SBCellInput::layoutSubviews() {
    SBCellBase::layoutSubviews();
    title_->setFrame(titleFrame());
    field_->setFrame(fieldFrame());
}

// Stops at zero, as a row not yet given its width would otherwise yield a negative one.
double SBCellInput::partWidth() const { return std::max(contentView().bounds().width() - left_ - right_, 0.0); }

Rect SBCellInput::titleFrame() const { return {left_, 4, partWidth(), kCellHeight / 2 - 4}; }

// Spans 40 to 67 in the row of 75, just below the title's end at 37.5.
Rect SBCellInput::fieldFrame() const { return {left_, kCellHeight - 35, partWidth(), 27}; }

void SBCellInput::showInput(const Value& input) {
    Value initial = input ? input["initialText"] : Value();
    Value style = input ? input["_inputStyle"] : Value();
    // "_inputStyle" wins if it is a string; "inputStyle" is only the fallback.
    if (!style.isString() && input) style = input["inputStyle"];
    inputStyle_ = style.isString() ? style.string() : std::string();
    if (inputStyle_ == "time") {
        field_->setPlaceholder(HVTimeFormatter::stringFromSeconds(0));
        field_->setText(HVTimeFormatter::stringFromSeconds(initial.intValue()));
    } else {
        field_->setPlaceholder(inputStyle_ == "ip" ? "00.00.00.00" : "...");
        field_->setText(sbCellInputText(initial));
    }
    // Set for the other styles too, since a reused field may still be a time picker from its last
    // row.
    field_->setIsTimePicker(inputStyle_ == "time");
    chooseKeyboard(input);
}

void SBCellInput::chooseKeyboard(const Value& input) {
    Value kind = input ? input["_kbType"] : Value();
    std::string keyboard = kind.isString() ? kind.string() : std::string();
    // Unknown or absent kinds get the default keyboard, and the settings are written on each draw
    // so that none remains from the last row.
    field_->setKeyboardType(keyboard == "email" ? KeyboardType::EmailAddress : KeyboardType::Default);
    field_->setAutocapitalizationType(TextAutocapitalizationType::None);
    field_->setSecureTextEntry(keyboard == "password");
}

void SBCellInput::processEntry(TextField& field) {
    auto screen = menu();
    // Without a screen, with its data invalid or with no input dictionary, the typed text is not
    // stored.
    if (!screen || screen->dataInvalid() || !inputElement_.isDictionary()) return;
    if (inputStyle_ != "time") {
        inputElement_.setObject(Value(field.text()), Value("initialText"));
        return;
    }
    // Text that gives no time returns here, before the stored seconds are touched.
    if (!HVTimeFormatter::dateFromString(field.text())) return;
    inputElement_.setObject(Value(HVTimeFormatter::secondsFromTimeString(field.text())), Value("initialText"));
}

void SBCellInput::willDisplayCellforRowAtIndexPath(const IndexPath& path) {
    paintControlRow(rowColor(path), *title_);
    field_->setBackgroundColor(kSBCellInputFieldColor);
}

std::string SBCellInput::spokenLabel() const {
    std::string value = field_->text().empty() ? field_->placeholder() : field_->text();
    std::string title = itemText(dataset());
    // An item without text of its own falls back to the title the base class speaks.
    if (title.empty()) title = spokenTitle();
    return value.empty() ? title : title + ". " + value;
}

}  // namespace hv
