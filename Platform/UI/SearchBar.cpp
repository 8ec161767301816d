/*
 * Combines a text field, a cancel button and a bookmark button into one bar, draws the background
 * and icons around them, and passes their events to a delegate. Both layoutSubviews and drawRect
 * work from fieldArea, which keeps the real field inside the drawn rounded shape. Switching a
 * button or the icon therefore runs the layout again, which also asks for a redraw. Text typed and
 * text set by code meet in textChanged, and editing events come in through the callbacks built by
 * fieldDelegate.
 */
#include "SearchBar.h"

#include <algorithm>
#include <numbers>

#include "Animator.h"
#include "Button.h"
#include "Gradient.h"
#include "GraphicsContext.h"
#include "TextField.h"

namespace hv {

namespace {

constexpr double kMargin = 8;
constexpr double kFieldHeight = 31;
// Room for the magnifier at the left of the rounded field.
constexpr double kMagnifierWidth = 26;
constexpr double kCancelHeight = 30;
constexpr double kCancelMinWidth = 60;
constexpr double kBookmarkWidth = 28;

// The platform's light blue-grey, darker towards the bottom.
const Gradient& barGradient() {
    // Built at the first call and shared by all bars without a tint.
    static const Gradient gradient({Color::rgb255(207, 215, 223), Color::rgb255(165, 178, 193)}, {0, 1});
    return gradient;
}

void drawMagnifier(GraphicsContext& context, Point center) {
    constexpr double kRadius = 5;
    constexpr double kHandle = 4.5;
    // The point of the circle at 45 degrees: 5 times the root of 2, halved, is about 3.54 right of
    // and below the centre. The handle starts there, on the rim, and ends at about 8.04.
    const double edge = kRadius * std::numbers::sqrt2 / 2;
    context.setStrokeColor(Color::white(0.45));
    context.setLineWidth(1.5);
    context.beginPath();
    context.addArc(center, kRadius, 0, 2 * std::numbers::pi, false);
    context.strokePath();
    context.setLineWidth(2.5);
    context.setLineCap(LineCap::Round);
    context.beginPath();
    context.moveTo({center.x + edge, center.y + edge});
    context.addLineTo({center.x + edge + kHandle, center.y + edge + kHandle});
    context.strokePath();
}

// Each call goes to the delegate set at that moment; the bar is kept while
// the delegate runs, which may drop it.
template <class Call>
void tell(SearchBar& bar, Call call) {
    auto keep = bar.weak_from_this().lock();
    if (auto delegate = bar.delegate().lock()) call(*delegate);
}

// An open book: two pages meeting at the spine.
void drawBookmarkGlyph(GraphicsContext& context, const Rect& box) {
    Point spine{box.midX(), box.midY() + 5};
    context.setStrokeColor(Color::white(0.45));
    context.setLineWidth(1.5);
    context.beginPath();
    context.moveTo(spine);
    context.addLineTo({box.midX() - 7, box.midY() + 3});
    context.addLineTo({box.midX() - 7, box.midY() - 6});
    context.addLineTo({box.midX(), box.midY() - 4});
    context.addLineTo({box.midX() + 7, box.midY() - 6});
    context.addLineTo({box.midX() + 7, box.midY() + 3});
    context.closePath();
    // A second part of the path, from the inner top corner down to the spine, divides the closed
    // outline into two pages.
    context.moveTo({box.midX(), box.midY() - 4});
    context.addLineTo(spine);
    context.strokePath();
}

}  // namespace

// The cancel button gets its size before the layout runs, because fieldArea and layoutSubviews
// read its width from its bounds. Both buttons start hidden, matching flags that
// setShowsCancelButton and setShowsBookmarkButton change later.
SearchBar::SearchBar(const Rect& frame)
    : View(frame),
      field_(std::make_shared<TextField>()),
      cancel_(std::make_shared<Button>(Rect{}, ButtonType::RoundedRect)),
      bookmark_(std::make_shared<Button>(Rect{}, ButtonType::Custom)) {
    field_->setFont(Font::systemFontOfSize(15));
    field_->setClearButtonMode(TextFieldViewMode::Always);
    field_->setDelegate(fieldDelegate());
    field_->addTarget(this, &SearchBar::textChanged, ValueChanged);
    addSubview(field_);

    cancel_->setTitle("Cancel", StateNormal);
    cancel_->setAccessibilityLabel("Cancel");
    // The title's width plus 16, but at least 60: a title 50 wide gives 66, one 30 wide gives 60.
    double width = std::max(kCancelMinWidth, cancel_->sizeThatFits({400, kCancelHeight}).width + 16);
    cancel_->setFrame({0, 0, width, kCancelHeight});
    cancel_->setHidden(true);
    cancel_->addTarget(this, &SearchBar::cancelTapped, TouchUpInside);
    addSubview(cancel_);

    bookmark_->setAccessibilityLabel("Bookmarks");
    bookmark_->setHidden(true);
    bookmark_->addTarget(this, &SearchBar::bookmarkTapped, TouchUpInside);
    addSubview(bookmark_);
    layoutSubviews();
}

std::string SearchBar::displayedText() const { return field_->displayedText(); }

const std::string& SearchBar::text() const { return field_->text(); }

void SearchBar::setText(const std::string& text) {
    // A delegate that sets the same text again from its callback ends here instead of looping
    // through textChanged.
    if (text == field_->text()) return;
    field_->setText(text);
    // Text set by code is told to the delegate just as typed text is.
    textChanged();
}

void SearchBar::setAutocorrectionType(TextAutocorrectionType type) { field_->setAutocorrectionType(type); }

const std::string& SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

// The field makes room at once; the button fades in.
void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    // Asking for the present state again must not restart the fade.
    if (shows == showsCancelButton_) return;
    showsCancelButton_ = shows;
    cancel_->setHidden(!shows);
    layoutSubviews();
    if (!shows || !animated) return;
    // The button is already unhidden and in place, so the fade has only its alpha to change.
    // Hiding takes effect at once, even when animated is set.
    cancel_->setAlpha(0);
    Animator::animate(Animator::kTransitionDuration, [button = cancel_.get()] { button->setAlpha(1); });
}

void SearchBar::setShowsBookmarkButton(bool shows) {
    showsBookmarkButton_ = shows;
    bookmark_->setHidden(!shows);
    layoutSubviews();
}

void SearchBar::setShowsSearchIcon(bool shows) {
    showsSearchIcon_ = shows;
    layoutSubviews();
}

void SearchBar::setTintColor(std::optional<Color> tint) {
    // No value brings back the standard gradient. Nothing changes size, so a redraw is enough.
    tint_ = tint;
    setNeedsDisplay();
}

bool SearchBar::isEditing() const { return field_->isEditing(); }

// The bar hands the keyboard focus to its field rather than taking it itself.
bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }

bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

Rect SearchBar::fieldArea() const {
    Rect b = bounds();
    // In a bar 320 wide from 0, the field area runs from 8 to 312, which is 304 wide. With a
    // cancel button of 60 it ends at 244 and is 236 wide. A bar too narrow for its button gives a
    // width of 0, not a negative one.
    double right = b.maxX() - kMargin - (showsCancelButton_ ? cancel_->bounds().width() + kMargin : 0);
    return {b.minX() + kMargin, b.midY() - kFieldHeight / 2, std::max(0.0, right - b.minX() - kMargin), kFieldHeight};
}

// Without the icon a margin remains, which keeps the text off the rounded end.
double SearchBar::magnifierWidth() const { return showsSearchIcon_ ? kMagnifierWidth : kMargin; }

Rect SearchBar::bookmarkFrame(const Rect& area) const {
    return {area.maxX() - kBookmarkWidth, area.minY(), kBookmarkWidth, area.height()};
}

void SearchBar::layoutSubviews() {
    Rect area = fieldArea();
    double bookmark = showsBookmarkButton_ ? kBookmarkWidth : 0;
    // The text field is narrower than the drawn shape: of an area 304 wide, 26 go to the magnifier
    // and 28 to the bookmark, leaving 250. The remainder is kept from falling below 0.
    field_->setFrame({area.minX() + magnifierWidth(), area.minY(),
                      std::max(0.0, area.width() - magnifierWidth() - bookmark), area.height()});
    bookmark_->setFrame(bookmarkFrame(area));
    Size cancel = cancel_->bounds().size;
    // Placed even while hidden, so that it is in position when it is shown.
    cancel_->setFrame(
        {bounds().maxX() - kMargin - cancel.width, bounds().midY() - cancel.height / 2, cancel.width, cancel.height});
    setNeedsDisplay();
}

void SearchBar::drawRect(GraphicsContext& context, const Rect&) {
    Rect b = bounds();
    // The clip is meant for the gradient alone; restoring the state removes it before the line and
    // the field are drawn.
    context.saveGState();
    context.clipToRect(b);
    if (tint_) {
        // Each component goes a quarter of the way to white for the top colour: 0.2 becomes 0.4,
        // and 1 stays 1.
        const Color top = Color::rgb(tint_->red + (1 - tint_->red) / 4, tint_->green + (1 - tint_->green) / 4,
                                     tint_->blue + (1 - tint_->blue) / 4);
        const Gradient tinted({top, *tint_}, {0, 1});
        context.drawLinearGradient(tinted, {b.minX(), b.minY()}, {b.minX(), b.maxY()}, true);
    } else {
        context.drawLinearGradient(barGradient(), {b.minX(), b.minY()}, {b.minX(), b.maxY()}, true);
    }
    context.restoreGState();
    context.setFillColor(Color::rgb255(138, 150, 166));
    context.fillRect({b.minX(), b.maxY() - 1, b.width(), 1});

    Rect area = fieldArea();
    context.setFillColor(Color::whiteColor());
    context.setStrokeColor(Color::rgb255(128, 140, 156));
    context.setLineWidth(1);
    context.beginPath();
    context.addRoundedRect(area.insetBy(0.5, 0.5), area.height() / 2);
    context.drawPath();
    if (showsSearchIcon_) drawMagnifier(context, {area.minX() + kMagnifierWidth / 2 + 1, area.midY() - 1});
    // The bar draws the glyph itself, in the same rectangle that layoutSubviews gives the button.
    if (showsBookmarkButton_) drawBookmarkGlyph(context, bookmarkFrame(area));
}

// A touch that ends on the bar itself, for example on the magnifier, starts editing as a tap in
// the field would.
void SearchBar::touchesEnded(const TouchList&) { becomeFirstResponder(); }

// The callbacks capture the bar and look up its delegate when they run, so a delegate set later is
// heard too. Without one, editing may both begin and end, since the answers start as true.
TextFieldDelegate SearchBar::fieldDelegate() {
    TextFieldDelegate delegate;
    delegate.shouldBeginEditing = [this](TextField&) {
        bool begins = true;
        tell(*this, [&](SearchBarDelegate& d) { begins = d.searchBarShouldBeginEditing(*this); });
        return begins;
    };
    delegate.didBeginEditing = [this](TextField&) {
        tell(*this, [this](SearchBarDelegate& d) { d.searchBarTextDidBeginEditing(*this); });
    };
    delegate.shouldEndEditing = [this](TextField&) {
        bool ends = true;
        tell(*this, [&](SearchBarDelegate& d) { ends = d.searchBarShouldEndEditing(*this); });
        return ends;
    };
    delegate.didEndEditing = [this](TextField&, EditingEnd end) {
        tell(*this, [this, end](SearchBarDelegate& d) { d.searchBarTextDidEndEditing(*this, end); });
    };
    // Return is the Search key: the field keeps its text and the keyboard.
    delegate.shouldReturn = [this](TextField&) {
        tell(*this, [this](SearchBarDelegate& d) { d.searchBarSearchButtonClicked(*this); });
        return false;
    };
    return delegate;
}

// Typing, a deletion or the clear button: the delegate hears the whole text.
void SearchBar::textChanged() {
    // A copy, because the delegate may change the field's text while it still reads the string it
    // was given.
    std::string text = field_->text();
    tell(*this, [&](SearchBarDelegate& d) { d.searchBarTextDidChange(*this, text); });
}

void SearchBar::bookmarkTapped() {
    tell(*this, [this](SearchBarDelegate& d) { d.searchBarBookmarkButtonClicked(*this); });
}

// Just reports the tap: the text, the editing state and the button stay as they are unless the
// delegate changes them.
void SearchBar::cancelTapped() {
    tell(*this, [this](SearchBarDelegate& d) { d.searchBarCancelButtonClicked(*this); });
}

}  // namespace hv
