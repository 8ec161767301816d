#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Color.h"
#include "Platform/Foundation/Selector.h"

namespace hv {

class DrawableImage;
class View;

// Done and Cancel are buttons with the platform's words; the spaces are
// room between a toolbar's buttons (a fixed one its width, the flexible
// ones sharing what the buttons leave).
enum class BarButtonSystemItem { Done, Cancel, Compose, FlexibleSpace, FixedSpace };
// Plain: the title or image alone; bordered: in a rounded button; done: a
// bordered button in the platform's blue, for the action that ends a mode.
enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar or a toolbar: a system item (its title is
// the platform's word), a titled item, an image item or a custom view,
// with the action its tap calls while the action's target (watched, see
// TargetWatch) lives. A disabled item shows dimmed and takes no taps. The
// bar showing it redraws it when its title, style, state or label change.
// Main thread only.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    template <class Target>
    BarButtonItem(BarButtonSystemItem item, Target* target, Action action)
        : BarButtonItem(item, Selector<void(BarButtonItem&)>(std::move(action), watch(target))) {}
    template <class Target>
    BarButtonItem(std::string title, BarButtonItemStyle style, Target* target, Action action)
        : BarButtonItem(std::move(title), style, Selector<void(BarButtonItem&)>(std::move(action), watch(target))) {}
    template <class Target>
    BarButtonItem(std::shared_ptr<DrawableImage> image, BarButtonItemStyle style, Target* target, Action action)
        : BarButtonItem(std::move(image), style, Selector<void(BarButtonItem&)>(std::move(action), watch(target))) {}
    explicit BarButtonItem(std::shared_ptr<View> customView);
    // The navigation bar's way back to the screen below: a bordered button
    // with a chevron before the title.
    template <class Target>
    static std::shared_ptr<BarButtonItem> backItem(std::string title, Target* target, Action action) {
        auto item = std::make_shared<BarButtonItem>(std::move(title), BarButtonItemStyle::Bordered, target,
                                                    std::move(action));
        item->back_ = true;
        return item;
    }
    // A space: flexible, or fixed at the width.
    static std::shared_ptr<BarButtonItem> space(BarButtonSystemItem kind, double width = 0);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    const std::shared_ptr<DrawableImage>& image() const { return image_; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // What a screen reader says of the item; the title when empty.
    const std::string& accessibilityLabel() const { return label_.empty() ? title_ : label_; }
    void setAccessibilityLabel(std::string label);
    bool isFlexibleSpace() const { return space_ == BarButtonSystemItem::FlexibleSpace; }
    // The system Cancel item: what Escape presses on the screen showing it.
    bool isCancelItem() const { return cancel_; }

    // What a tap on the item does (nothing while disabled).
    void trigger();
    // The view a bar of the colour shows for the item: the custom view (a
    // control in it enabled as the item is), else a button drawn by the
    // style, or an empty view for a space. On a dark bar a bordered button
    // is a lighter shade of the bar with a white title, as the platform
    // draws it on its black bars.
    std::shared_ptr<View> makeView(const Color& barColor);
    // Called by the bar showing the item.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    BarButtonItem(BarButtonSystemItem item, Selector<void(BarButtonItem&)> action);
    BarButtonItem(std::string title, BarButtonItemStyle style, Selector<void(BarButtonItem&)> action);
    BarButtonItem(std::shared_ptr<DrawableImage> image, BarButtonItemStyle style,
                  Selector<void(BarButtonItem&)> action);
    void announce();
    // Sets the member and tells the bar, when the value is new.
    template <class T>
    void change(T& member, T value) {
        if (member == value) return;
        member = std::move(value);
        announce();
    }

    std::string title_;
    std::string label_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Bordered;
    std::shared_ptr<DrawableImage> image_;
    std::shared_ptr<View> customView_;
    std::optional<BarButtonSystemItem> space_;
    double width_ = 0;
    bool enabled_ = true;
    bool back_ = false;
    bool cancel_ = false;
    Selector<void(BarButtonItem&)> action_;
    std::function<void()> changed_;
};

}  // namespace hv
