#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

class View;

enum class BarButtonSystemItem { Done, Cancel };
enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar: a system item (its title is the platform's
// word), a titled item or a custom view, with the action its tap calls.
// Main thread only.
class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem(BarButtonSystemItem item, Action action);
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action);
    explicit BarButtonItem(std::shared_ptr<View> customView);

    const std::string& title() const { return title_; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setAction(Action action) { action_ = std::move(action); }
    // What a tap on the item does.
    void trigger();

private:
    std::string title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Bordered;
    std::shared_ptr<View> customView_;
    Action action_;
};

}  // namespace hv
