/*
 * Describes a bar's button and turns that description into a view on request. Constructors and
 * setters only hold state; a setter given a new value calls the change handler, so that the bar
 * can call makeView() again. makeView() picks a custom view, a space or a styled button, in that
 * order. A tap on such a button returns through trigger(), which checks the enabled state and runs
 * the action.
 */
#include "BarButtonItem.h"

#include <algorithm>

#include "BackButton.h"
#include "DrawableImage.h"
#include "Label.h"

namespace hv {

namespace {

constexpr double kBarItemHeight = 32;
constexpr double kBarItemPadding = 16;
constexpr double kBarItemMinimumWidth = 60;

// The platform's blue of a done button.
Color barDoneColor() { return Color::rgb255(43, 96, 222); }

// Dark enough that the light rounded button would glare on it: the black
// and translucent black bars, the popovers' bars.
bool isDarkBar(const Color& bar) {
    // Weighted brightness, with alpha ignored: pure red gives 0.299 and counts as dark, pure green
    // gives 0.587 and does not.
    return 0.299 * bar.red + 0.587 * bar.green + 0.114 * bar.blue < 0.3;
}

// A bordered button on a dark bar: the bar's colour lightened, a faint
// light rim, a white title.
void dressForDarkBar(Button& button) {
    button.setBackgroundColor(Color::white(1, 0.18));
    button.layer().cornerRadius = 5;
    button.layer().borderWidth = 1;
    button.layer().borderColor = Color::white(1, 0.35);
    button.setTitleColor(Color::whiteColor(), StateNormal);
}

// The compose item's glyph is a pen over a sheet; the desktop's font has it
// as a character.
std::string systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Compose: return "\u270E";
        default: return "Cancel";
    }
}

}  // namespace

BarButtonItem::BarButtonItem(BarButtonSystemItem item, Selector<void(BarButtonItem&)> action)
    : title_(systemItemTitle(item)),
      style_(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      cancel_(item == BarButtonSystemItem::Cancel),
      action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Selector<void(BarButtonItem&)> action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<DrawableImage> image, BarButtonItemStyle style,
                             Selector<void(BarButtonItem&)> action)
    : style_(style), image_(std::move(image)), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::space(BarButtonSystemItem kind, double width) {
    // A null custom view lets makeView() fall past its first test to the one for space_.
    auto item = std::make_shared<BarButtonItem>(std::shared_ptr<View>());
    // Any kind other than FixedSpace becomes a flexible space, and its width argument is dropped.
    item->space_ = kind == BarButtonSystemItem::FixedSpace ? kind : BarButtonSystemItem::FlexibleSpace;
    item->width_ = kind == BarButtonSystemItem::FixedSpace ? width : 0;
    return item;
}

void BarButtonItem::setTitle(std::string title) { change(title_, std::move(title)); }

void BarButtonItem::setStyle(BarButtonItemStyle style) { change(style_, style); }

void BarButtonItem::setEnabled(bool enabled) { change(enabled_, enabled); }

void BarButtonItem::setAccessibilityLabel(std::string label) { change(label_, std::move(label)); }

void BarButtonItem::announce() {
    // No handler is set until a bar shows the item, so changes before that are silent.
    if (changed_) changed_();
}

void BarButtonItem::trigger() {
    if (enabled_ && action_) action_(*this);
}

std::shared_ptr<View> BarButtonItem::makeView(const Color& barColor) {
    if (customView_) {
        // A control in the item follows the item's state.
        if (auto* control = dynamic_cast<Control*>(customView_.get())) control->setEnabled(enabled_);
        // The same view is handed out on every call, while spaces and buttons are made anew each
        // time.
        return customView_;
    }
    if (space_) return std::make_shared<View>(Rect{0, 0, width_, kBarItemHeight});
    ButtonType type = style_ == BarButtonItemStyle::Plain ? ButtonType::Custom : ButtonType::RoundedRect;
    Rect frame{0, 0, 0, kBarItemHeight};
    auto button = back_ ? std::make_shared<BackButton>(frame, type) : std::make_shared<Button>(frame, type);
    if (image_) button->setImage(image_, StateNormal);
    if (!title_.empty()) button->setTitle(title_, StateNormal);
    // The style's colours are set after the button is made, over whatever its type gave it. Only a
    // bordered item depends on the bar's colour; plain and done ones look alike on every bar.
    if (style_ == BarButtonItemStyle::Plain) button->setTitleColor(Color::whiteColor(), StateNormal);
    if (style_ == BarButtonItemStyle::Bordered && isDarkBar(barColor)) dressForDarkBar(*button);
    if (style_ == BarButtonItemStyle::Done) {
        button->setBackgroundColor(barDoneColor());
        button->setTitleColor(Color::whiteColor(), StateNormal);
    }
    button->setAccessibilityLabel(accessibilityLabel());
    button->setEnabled(enabled_);
    // Measured once the title and image are in place, as both count towards the width; a back
    // button's chevron room is included through its own sizeThatFits().
    double fitted = button->sizeThatFits({400, kBarItemHeight}).width + kBarItemPadding;
    // A title fitting in 30 points gives 30 + 16 = 46 and is widened to 60, an easier target; an
    // image alone stays at 46.
    button->setFrame({0, 0, image_ && title_.empty() ? fitted : std::max(kBarItemMinimumWidth, fitted),
                      kBarItemHeight});
    // The button may outlive the item, so it holds it weakly and a late tap does nothing. The item
    // must be owned by a shared_ptr, or the weak pointer is empty from the start. Locking also
    // keeps the item alive while its action runs.
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button->addTarget(button.get(), [weak](Control&) {
        if (auto shown = weak.lock()) shown->trigger();
    }, TouchUpInside);
    return button;
}

}  // namespace hv
