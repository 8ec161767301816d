/*
 * Gives a table screen its table, its popover size, its text editing and its room above the
 * keyboard. The screen acts as the table's data source, delegate and base delegate, so row, touch
 * and swipe events come back to it. One weak reference to the field being edited links the text
 * callbacks, the touch test and the swipe test. Keyboard notices are heard between appearing and
 * disappearing, and shrink the table from a remembered frame that the hide notice restores.
 * Popover sizing runs through a delayed call.
 */
#include "BVFundament.h"

#include <algorithm>

#include "BVTableView.h"
#include "MPRootIpad.h"
#include "UIViewControllerHovra.h"
#include "Classes/views/HovraColors.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

// The light background of table screens.
const Color kBackground = HovraColors::paleBackground();
constexpr double kMinPopoverHeight = 200;
constexpr double kMaxPopoverHeight = 1100;
constexpr double kPopoverWidth = 320;
constexpr double kWidestPopoverContent = 480;
constexpr const char* kCenterEndKey = "UIKeyboardCenterEndUserInfoKey";
constexpr const char* kBoundsKey = "UIKeyboardBoundsUserInfoKey";

// The keyboard's end frame; a picker posting the keyboard's notifications
// gives its centre and bounds instead. Nothing when neither is there.
std::optional<Rect> keyboardEndFrame(const Value& info) {
    if (info[Keyboard::kFrameEndKey].isArray()) return Keyboard::endFrame(info);
    Value centre = info[kCenterEndKey];
    Value bounds = info[kBoundsKey];
    if (!centre.isArray() || centre.count() < 2 || !bounds.isArray() || bounds.count() < 4) return std::nullopt;
    auto at = [](const Value& numbers, size_t index) { return numbers.objectAtIndex(index).doubleValue(); };
    double width = at(bounds, 2);
    double height = at(bounds, 3);
    // A centre becomes an origin by taking off half the size: centre (160, 588) with bounds 320 by
    // 216 gives the rectangle at (0, 480), 320 by 216.
    return Rect{at(centre, 0) - width / 2, at(centre, 1) - height / 2, width, height};
}

}  // namespace

// Both arguments are ignored; the screen starts just as with the default constructor.
BVFundament::BVFundament(const std::string&, const Value&) : BVFundament() {}

BVFundament::BVFundament() : sizePopover_([this] { setPopoverSizeForContent(); }) {}

BVFundament::~BVFundament() = default;

BVTableView& BVFundament::tableView() {
    // Called for its effect, not its result: loading the view is what sets tableView_, which is
    // dereferenced next without a check.
    view();
    return *tableView_;
}

std::shared_ptr<BVTableView> BVFundament::makeTable(TableViewStyle style) {
    auto table = std::make_shared<BVTableView>(Rect{}, style);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The screen must already be owned by a shared_ptr, so this cannot run from a constructor. The
    // three pointers below share that ownership while each points at a different base of the same
    // object.
    auto self = shared_from_this();
    table->setDataSource(std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    table->setBaseDelegate(std::shared_ptr<BVBaseDelegate>(self, static_cast<BVBaseDelegate*>(this)));
    return table;
}

void BVFundament::setTableView(std::shared_ptr<BVTableView> table) {
    // Copied here because the next line moves the pointer away; the table is then the screen's
    // whole view.
    tableView_ = table;
    setView(std::move(table));
}

void BVFundament::setTableView(std::shared_ptr<BVTableView> table, std::shared_ptr<View> container) {
    // The table fills the container from the start, and the flexible mask set in makeTable lets it
    // follow later size changes.
    table->setFrame(container->bounds());
    container->addSubview(table);
    tableView_ = std::move(table);
    setView(std::move(container));
}

void BVFundament::loadView() {
    auto table = makeTable(TableViewStyle::Grouped);
    table->setBackgroundColor(kBackground);
    table->setEditing(true, false);
    setTableView(std::move(table));
    if (inPopoverWrapper()) schedulePopoverSizing();
}

bool BVFundament::inPopoverWrapper() const { return dynamic_cast<MPRootIpad*>(navigationController()) != nullptr; }

void BVFundament::schedulePopoverSizing() { sizePopover_.schedule(0); }

void BVFundament::setPopoverSizeForContent() {
    Size content = tableView_ ? tableView_->contentSize() : Size{};
    EdgeInsets inset = tableView_ ? tableView_->contentInset() : EdgeInsets{};
    // Content 900 high with insets of 44 in total gives 944; content 90 high without insets is
    // raised to 200. Without a table the height is also 200.
    double height = std::clamp(content.height + inset.top + inset.bottom, kMinPopoverHeight, kMaxPopoverHeight);
    // A content width up to 480 is kept but raised to at least 320, while a wider one falls back
    // to 320: 300 gives 320, 400 gives 400, 600 gives 320.
    double width = std::max(kPopoverWidth, content.width > kWidestPopoverContent ? kPopoverWidth : content.width);
    // Inside a wrapper, the width is at least what its root screen asks for.
    if (auto* wrapper = dynamic_cast<MPRootIpad*>(parentViewController())) {
        if (ViewController* first = wrapper->rootViewController())
            width = std::max(width, first->contentSizeForViewInPopover().width);
    }
    Size size{width, height};
    if (contentSizeForViewInPopover() != size) setContentSizeForViewInPopover(size);
}

void BVFundament::textFieldDidBeginEditing(TextField& field) {
    currentEdit_ = std::static_pointer_cast<TextField>(field.shared_from_this());
}

TextField* BVFundament::currentEdit() const { return currentEdit_.lock().get(); }

// A cell, and its field, may outlive the screen in a table going away. An
// editing Escape cancelled has nothing for the screen to keep.
TextFieldDelegate BVFundament::cellFieldDelegate() {
    // The callbacks capture a raw this, so each tests this weak pointer before touching the
    // screen.
    std::weak_ptr<ViewController> alive = weak_from_this();
    TextFieldDelegate delegate;
    delegate.didBeginEditing = [this, alive](TextField& field) {
        if (!alive.expired()) textFieldDidBeginEditing(field);
    };
    delegate.didEndEditing = [this, alive](TextField& field, EditingEnd end) {
        if (!alive.expired() && end == EditingEnd::Committed) textFieldDidEndEditing(field);
    };
    delegate.shouldReturn = [this, alive](TextField& field) { return !alive.expired() && textFieldShouldReturn(field); };
    return delegate;
}

// Return in a row's field acts like choosing that row. The result is false in either case, also
// when the field is in no cell or its cell has no index path.
bool BVFundament::textFieldShouldReturn(TextField& field) {
    if (TableViewCell* cell = cellForSubview(&field)) {
        if (std::optional<IndexPath> path = tableView().indexPathForCell(*cell)) didSelectRowAtIndexPath(tableView(), *path);
    }
    return false;
}

void BVFundament::endEditing() {
    // The field resigns before the reference is cleared, so code run by the resigning can still
    // find it through currentEdit().
    if (auto field = currentEdit_.lock()) field->resignFirstResponder();
    currentEdit_.reset();
}

// A touch outside the field being edited ends its editing.
void BVFundament::hitNotification(const TouchList& touches) {
    auto field = currentEdit_.lock();
    if (!field || touches.empty()) return;
    // The touch is tested in the field's own coordinates, and a hit on one of its subviews counts
    // as inside. Just the first touch decides.
    View* hit = field->hitTest(touches.front()->locationInView(field.get()));
    if (hit && (hit == field.get() || hit->isDescendantOf(field.get()))) return;
    endEditing();
}

// Swipes are refused as long as currentEdit_ refers to a live field.
bool BVFundament::willSwipe(int) { return currentEdit_.expired(); }

void BVFundament::actionSheetClickedButtonAtIndex(ActionSheet&, int index) {
    if (index != 0 || !confirmedAction_) return;
    // Emptied before the call, so the action runs once and may itself store a new one.
    std::function<void()> action = std::exchange(confirmedAction_, nullptr);
    action();
}

void BVFundament::viewWillAppear(bool animated) {
    endEditing();
    // A second appearance without a disappearance between keeps the observers it has instead of
    // registering twice.
    if (!keyboardShows_.isHeld()) {
        auto& center = NotificationCenter::defaultCenter();
        keyboardShows_ = center.addObserver(this, Keyboard::kWillShow, nullptr,
                                            [this](const Notification& note) { keyboardWillShow(note); });
        keyboardHides_ = center.addObserver(this, Keyboard::kWillHide, nullptr,
                                            [this](const Notification& note) { keyboardWillHide(note); });
    }
    ViewController::viewWillAppear(animated);
    if (inPopoverWrapper()) schedulePopoverSizing();
}

void BVFundament::viewWillDisappear(bool animated) {
    keyboardShows_.reset();
    keyboardHides_.reset();
    endEditing();
    ViewController::viewWillDisappear(animated);
}

// The field being edited when it is this screen's own: the window's first
// responder, which a field becomes before the keyboard announces itself.
View* BVFundament::ownFieldBeingEdited() {
    Window* window = view().window();
    View* responder = window ? window->firstResponder() : nullptr;
    return responder && responder->isDescendantOf(&view()) ? responder : nullptr;
}

// The table ends where the keyboard begins, and its own field being edited
// stays in view. Other screens on show hear every keyboard too: one whose
// table the keyboard does not cover keeps it as it is. A keyboard replacing
// one shown is measured against the frame before the first, which the hide
// gives back.
void BVFundament::keyboardWillShow(const Notification& notification) {
    std::optional<Rect> keyboard = keyboardEndFrame(notification.userInfo);
    if (!keyboard || !tableView_ || !tableView_->superview()) return;
    View& table = *tableView_;
    View* field = ownFieldBeingEdited();
    Rect before = frameBeforeKeyboard_.value_or(table.frame());
    // Brought into the superview's coordinates, the space the table's frame is given in, so the
    // two can be compared.
    Rect keyboardHere = table.superview()->convertRectFrom(*keyboard, nullptr);
    // Example: a table at y 64, 600 high, with the keyboard's top at 480 becomes 416 high. A
    // keyboard top above the table's own top gives height 0, not a negative one.
    Rect frame = before;
    if (keyboardHere.intersects(before))
        frame.size.height = std::clamp(keyboardHere.minY() - before.minY(), 0.0, before.height());
    // With a field of its own being edited the work goes on even at an unchanged frame, since the
    // field may still need scrolling into view.
    if (frame == table.frame() && !field) return;
    // When the keyboard no longer overlaps, the table gets its full frame back here and nothing is
    // left for the hide notice to restore.
    frameBeforeKeyboard_ = frame == before ? std::nullopt : std::optional<Rect>(before);
    double duration = notification.userInfo[Keyboard::kAnimationDurationKey].doubleValue();
    // The block captures locals by reference, so it must run before this method returns. The frame
    // is set first, so that the scrolling works with the shortened table.
    Animator::animate(duration, [&] {
        table.setFrame(frame);
        if (!field) return;
        Rect edited = field->convertRectTo(field->bounds(), &table);
        // Leaves 10 points of space below the field when it is scrolled into view.
        edited.size.height += 10;
        tableView_->scrollRectToVisible(edited, true);
    });
}

void BVFundament::keyboardWillHide(const Notification& notification) {
    if (!tableView_ || !frameBeforeKeyboard_) return;
    double duration = notification.userInfo[Keyboard::kAnimationDurationKey].doubleValue();
    // Given back once: a second notice (a picker posts its own) changes nothing more.
    Rect frame = *std::exchange(frameBeforeKeyboard_, std::nullopt);
    Animator::animate(duration, [&] { tableView_->setFrame(frame); });
}

}  // namespace hv
