/*
 * Shows a modal panel over the key window and reports which button closed it. The constructor only
 * stores the texts and buttons; the first show() sizes the alert to the window and then builds the
 * panel, which later shows reuse. Button taps and cancelLayer() both end in
 * dismissWithClickedButtonIndex(), which calls the two handlers around the removal.
 */
#include "AlertView.h"

#include <algorithm>
#include <cmath>

#include "ButtonColumn.h"
#include "Font.h"
#include "Label.h"
#include "Window.h"

namespace hv {

namespace {

constexpr double kAlertViewPanelWidth = 320;
constexpr double kAlertViewMargin = 16;
constexpr double kAlertViewTitleHeight = 24;
constexpr double kMessageHeight = 60;

std::shared_ptr<Label> panelLabel(const std::string& text, const Rect& frame, std::shared_ptr<Font> font) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::string cancelButton,
                     std::vector<std::string> otherButtons)
    : title_(std::move(title)), message_(std::move(message)), hasCancelButton_(!cancelButton.empty()) {
    // The cancel title has to go in first: cancelLayer() dismisses with index 0 and relies on it
    // being the cancel button.
    if (hasCancelButton_) buttons_.push_back(std::move(cancelButton));
    for (auto& button : otherButtons) buttons_.push_back(std::move(button));
    setBackgroundColor(Color::white(0, 0.4));
    setAccessibilityLabel("AlertView");
}

// The message is shown whole: the panel grows with a longer one.
void AlertView::build() {
    double width = kAlertViewPanelWidth - 2 * kAlertViewMargin;
    auto message = panelLabel(message_, {}, Font::systemFontOfSize(15));
    // 60 points is the least height, so a one-line message still gets 60, while one measuring 83.2
    // gets 84. The label is measured at the panel's inner width, 320 - 2 * 16 = 288.
    double messageHeight = std::max(kMessageHeight, std::ceil(message->sizeThatFits({width, 0}).height));
    message->setFrame({kAlertViewMargin, kAlertViewMargin + kAlertViewTitleHeight, width, messageHeight});
    double height =
        kAlertViewMargin * 2 + kAlertViewTitleHeight + messageHeight + ButtonColumn::kRowHeight * double(buttons_.size());
    Rect area = bounds();
    panel_ = std::make_shared<View>(
        Rect{area.size.width / 2 - kAlertViewPanelWidth / 2, area.size.height / 2 - height / 2, kAlertViewPanelWidth, height});
    panel_->setBackgroundColor(Color::rgb255(23, 59, 102, 0.95));
    panel_->layer().cornerRadius = 10;
    panel_->addSubview(panelLabel(title_, {kAlertViewMargin, kAlertViewMargin, width, kAlertViewTitleHeight}, Font::boldSystemFontOfSize(17)));
    panel_->addSubview(message);
    panel_->addSubview(std::make_shared<ButtonColumn>(Point{kAlertViewMargin, kAlertViewMargin + kAlertViewTitleHeight + messageHeight}, width,
                                                      buttons_,
                                                      [this](int index) { dismissWithClickedButtonIndex(index); }));
    for (auto& view : panelViews_) panel_->addSubview(view);
    addSubview(panel_);
}

// Before the panel exists the view is only remembered, and build() adds it; afterwards it goes in
// directly. Since build() runs once, no view is added by both routes.
void AlertView::addSubviewToPanel(std::shared_ptr<View> view) {
    if (panel_) panel_->addSubview(view);
    panelViews_.push_back(std::move(view));
}

void AlertView::show() {
    Window* window = Window::keyWindow();
    if (!window || isVisible()) return;
    // The frame must be set before build(), which centres the panel in bounds().
    setFrame(window->bounds());
    if (!panel_) build();
    window->addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

void AlertView::dismissWithClickedButtonIndex(int index) {
    // Leaving the superview may release the last other owner, so this reference keeps the alert
    // alive for the clicked handler that follows.
    auto keep = shared_from_this();
    if (willDismiss_) willDismiss_(*this, index);
    removeFromSuperview();
    if (clicked_) clicked_(*this, index);
}

void AlertView::cancelLayer() {
    if (hasCancelButton_) dismissWithClickedButtonIndex(0);
}

}  // namespace hv
