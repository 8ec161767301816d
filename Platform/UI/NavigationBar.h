#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Color.h"
#include "View.h"

namespace hv {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

// The bar at the top of a navigation controller: the top screen's title (or
// its title view) in the middle, its left item (else a back button, when a screen lies below)
// and its right item. The title keeps between the side items: centred while
// it fits there, else shifted, then cut short; a back button too wide for
// its side of the title shows "Back". Main thread only.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    explicit NavigationBar(const Rect& frame);
    std::string className() const override { return "NavigationBar"; }

    // The platform's blue-grey, which bar-style controls take too.
    static Color defaultTintColor() { return Color::rgb255(120, 138, 165); }
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& tint);
    // Kept for the screens that ask; the bar is drawn the same either way.
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    // Shows the item; backTitle is empty when no screen lies below.
    void showItem(NavigationItem* item, const std::string& backTitle, std::function<void()> back);
    const std::string& title() const;
    // What a tap on the back button shown does; false where none shows (a
    // left item in its place, or no screen below).
    bool pressBack();
    void layoutSubviews() override;

private:
    void rebuild();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item);
    double titleWidth() const;
    void chooseBackButton();
    Rect titleFrame(Size size) const;

    Color tint_ = defaultTintColor();
    bool translucent_ = false;
    NavigationItem* item_ = nullptr;
    std::string backTitle_;
    std::function<void()> back_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<BarButtonItem> backItem_;
    std::shared_ptr<BarButtonItem> plainBackItem_;
    // The back button with the title of the screen below and with the plain
    // word; the one that fits is the left item.
    std::shared_ptr<View> backView_;
    std::shared_ptr<View> plainBackView_;
    std::shared_ptr<View> left_;
    std::shared_ptr<View> right_;
    std::shared_ptr<View> titleView_;
};

}  // namespace hv
