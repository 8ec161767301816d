/*
 * Keeps titles, colours and images in maps keyed by control state and copies the entries for the
 * current state into a label and an image view. The setters for content and state call
 * updateContent, which refreshes those two views and asks for layout and redraw; layoutSubviews
 * then centres them as one group. The background image takes another path: it has no subview, and
 * drawRect paints it across the bounds.
 */
#include "Button.h"

#include "GraphicsContext.h"
#include "ImageView.h"
#include "Label.h"
#include "TouchGlowView.h"

namespace hv {

Button::Button(const Rect& frame, ButtonType type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    titleLabel_->setFont(Font::boldSystemFontOfSize(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleColors_[StateNormal] = type == ButtonType::RoundedRect ? Color::rgb(0.196, 0.31, 0.522) : Color::whiteColor();
    // Both types start with an entry of their own for the highlighted state, so a colour set later
    // for StateNormal does not show while the button is only highlighted.
    titleColors_[StateHighlighted] = Color::whiteColor();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto button = std::make_shared<Button>(Rect{}, type);
    if (type == ButtonType::RoundedRect) {
        button->setBackgroundColor(Color::whiteColor());
        button->layer().cornerRadius = 8;
        button->layer().borderWidth = 1;
        button->layer().borderColor = Color::white(0.6);
    }
    return button;
}

// The lookup is by the exact combination of state bits, then by StateNormal. With entries for 0
// and StateHighlighted (1), a button both highlighted and selected has state 5 and gets the entry
// for 0, not the one for 1.
template <class T>
std::optional<T> Button::forState(const std::map<unsigned, T>& table, unsigned state) {
    if (auto at = table.find(state); at != table.end()) return at->second;
    if (auto at = table.find(StateNormal); at != table.end()) return at->second;
    return std::nullopt;
}

void Button::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    updateContent();
}

void Button::setTitleColor(const Color& color, unsigned state) {
    titleColors_[state] = color;
    updateContent();
}

void Button::setImage(std::shared_ptr<DrawableImage> image, unsigned state) {
    images_[state] = std::move(image);
    updateContent();
}

void Button::setBackgroundImage(std::shared_ptr<DrawableImage> image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    updateContent();
}

std::string Button::titleForState(unsigned state) const { return forState(titles_, state).value_or(""); }
Color Button::titleColorForState(unsigned state) const { return forState(titleColors_, state).value_or(Color::black()); }
std::shared_ptr<DrawableImage> Button::imageForState(unsigned state) const {
    return forState(images_, state).value_or(nullptr);
}
std::shared_ptr<DrawableImage> Button::backgroundImageForState(unsigned state) const {
    return forState(backgroundImages_, state).value_or(nullptr);
}

void Button::setEnabled(bool enabled) {
    // The base class stores the flag first, because updateContent picks its entries by state().
    Control::setEnabled(enabled);
    updateContent();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    updateContent();
    updateGlow();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
    showsTouch_ = shows;
    updateGlow();
}

// Made at the first press and kept, the glow lies over the image and the
// title while the button is held.
void Button::updateGlow() {
    if (!showsTouch_ || !isHighlighted()) {
        if (glow_) glow_->removeFromSuperview();
        return;
    }
    if (!glow_) glow_ = std::make_shared<TouchGlowView>();
    // Control::touchesMoved calls setHighlighted for each move of a tracked touch, so this is
    // reached repeatedly during one press with the same glow.
    addSubview(glow_);
    setNeedsLayout();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    updateContent();
}

void Button::updateContent() {
    // Text, colour and image are overwritten here, so a value set directly through titleLabel() or
    // imageView() lasts only until the next update.
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(titleColorForState(state()));
    imageView_->setImage(imageForState(state()));
    if (!titleLabel_->superview() && !titleLabel_->text().empty()) addSubview(titleLabel_);
    // Each view joins the tree once it first has something to show. Index 0 puts the image beneath
    // the title and the glow, even when it arrives after them.
    if (!imageView_->superview() && imageView_->image()) insertSubview(imageView_, 0);
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::layoutSubviews() {
    Rect b = bounds();
    Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
    Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits(b.size);
    // The image keeps its full width and the title gives way. In bounds 100 wide, a 30 wide image
    // leaves a 90 wide title 70, and the pair then starts at x = 50 - 100 / 2 = 0.
    titleSize.width = std::min(titleSize.width, b.width() - imageSize.width);
    double x = b.midX() - (imageSize.width + titleSize.width) / 2;
    imageView_->setFrame({x, b.midY() - imageSize.height / 2, imageSize.width, imageSize.height});
    titleLabel_->setFrame({x + imageSize.width, b.midY() - titleSize.height / 2, titleSize.width, titleSize.height});
    if (glow_) glow_->setCenter({b.midX(), b.midY()});
}

// The proposed size is ignored: the result is the natural size, widths added and the greater
// height taken, for the current state's content.
Size Button::sizeThatFits(Size) const {
    Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
    Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({});
    return {imageSize.width + titleSize.width, std::max(imageSize.height, titleSize.height)};
}

bool Button::drawsContent() const { return backgroundImageForState(state()) != nullptr; }

// Needs a background image for the current state, since the pointer is dereferenced; drawsContent
// tells whether there is one.
void Button::drawRect(GraphicsContext& context, const Rect&) {
    context.drawImage(*backgroundImageForState(state()), bounds());
}

}  // namespace hv
