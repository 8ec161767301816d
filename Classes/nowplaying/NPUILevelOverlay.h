#pragma once

#include <memory>
#include <string>

namespace hv {

class Label;
class View;

// The level overlay a now-playing slider fades in while it is dragged: a
// view and the label in it that shows the value. The panel owns one and
// lends the same pair to every slider that shows its value there, so the
// fades of several sliders meet on one view: a fade-out that ends after a
// new touch has shown the overlay again leaves it shown. Main thread only.
class NPUILevelOverlay {
public:
    static constexpr double kFadeDuration = 0.15;

    const std::shared_ptr<View>& display() const { return display_; }
    void setDisplay(std::shared_ptr<View> display) { display_ = std::move(display); }
    const std::shared_ptr<Label>& text() const { return text_; }
    void setText(std::shared_ptr<Label> text) { text_ = std::move(text); }

    // Touch down on the slider: the overlay (when there is one) unhidden at
    // alpha 0, brought to the front, the slider above its siblings, and
    // faded in.
    void show(View& slider);
    // Touch up or cancel: faded out, then hidden unless shown again meanwhile.
    void hide();
    // The level label's text; nothing without a label.
    void showValue(const std::string& value);

private:
    std::shared_ptr<View> display_;
    std::shared_ptr<Label> text_;
};

}  // namespace hv
