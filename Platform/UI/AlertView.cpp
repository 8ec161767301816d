#include "AlertView.h"

#include "ButtonColumn.h"
#include "Font.h"
#include "Label.h"
#include "Window.h"

namespace hv {

namespace {

constexpr double kPanelWidth = 320;
constexpr double kMargin = 16;
constexpr double kTitleHeight = 24;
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
    : title_(std::move(title)), message_(std::move(message)) {
    if (!cancelButton.empty()) buttons_.push_back(std::move(cancelButton));
    for (auto& button : otherButtons) buttons_.push_back(std::move(button));
    setBackgroundColor(Color::white(0, 0.4));
    setAccessibilityLabel("AlertView");
}

void AlertView::build() {
    double height =
        kMargin * 2 + kTitleHeight + kMessageHeight + ButtonColumn::kRowHeight * double(buttons_.size());
    Rect area = bounds();
    panel_ = std::make_shared<View>(
        Rect{area.size.width / 2 - kPanelWidth / 2, area.size.height / 2 - height / 2, kPanelWidth, height});
    panel_->setBackgroundColor(Color::rgb255(23, 59, 102, 0.95));
    panel_->layer().cornerRadius = 10;
    double width = kPanelWidth - 2 * kMargin;
    panel_->addSubview(panelLabel(title_, {kMargin, kMargin, width, kTitleHeight}, Font::boldSystemFontOfSize(17)));
    panel_->addSubview(
        panelLabel(message_, {kMargin, kMargin + kTitleHeight, width, kMessageHeight}, Font::systemFontOfSize(15)));
    panel_->addSubview(std::make_shared<ButtonColumn>(Point{kMargin, kMargin + kTitleHeight + kMessageHeight}, width,
                                                      buttons_,
                                                      [this](int index) { dismissWithClickedButtonIndex(index); }));
    addSubview(panel_);
}

void AlertView::show() {
    Window* window = Window::keyWindow();
    if (!window || isVisible()) return;
    setFrame(window->bounds());
    if (!panel_) build();
    window->addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

void AlertView::dismissWithClickedButtonIndex(int index) {
    auto keep = shared_from_this();
    removeFromSuperview();
    if (clicked_) clicked_(*this, index);
}

}  // namespace hv
