#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Selector.h"

namespace hv {

class View;

enum class BarButtonSystemItem { Done, Cancel };
enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar: a system item (its title is the platform's
// word), a titled item or a custom view, with the action its tap calls
// while the action's target (watched, see TargetWatch) lives. Main thread
// only.
class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem&)>;

    template <class Target>
    BarButtonItem(BarButtonSystemItem item, Target* target, Action action)
        : BarButtonItem(item, Selector<void(BarButtonItem&)>(std::move(action), watch(target))) {}
    template <class Target>
    BarButtonItem(std::string title, BarButtonItemStyle style, Target* target, Action action)
        : BarButtonItem(std::move(title), style, Selector<void(BarButtonItem&)>(std::move(action), watch(target))) {}
    explicit BarButtonItem(std::shared_ptr<View> customView);

    const std::string& title() const { return title_; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    // What a tap on the item does.
    void trigger();

private:
    BarButtonItem(BarButtonSystemItem item, Selector<void(BarButtonItem&)> action);
    BarButtonItem(std::string title, BarButtonItemStyle style, Selector<void(BarButtonItem&)> action);

    std::string title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Bordered;
    std::shared_ptr<View> customView_;
    Selector<void(BarButtonItem&)> action_;
};

}  // namespace hv
