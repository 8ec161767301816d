#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Control.h"
#include "DrawableImage.h"

namespace hv {

class ImageView;
class Label;
class TouchGlowView;

enum class ButtonType { Custom, RoundedRect };

// The platform's button: a title, a title colour, an image and a background
// image per control state (a state without its own takes the normal one),
// with the image and the title centred side by side. One that shows touch
// when highlighted glows over its content while a finger holds it.
class Button : public Control {
public:
    explicit Button(const Rect& frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    std::string className() const override { return "Button"; }
    std::string displayedText() const override { return currentTitle(); }

    void setTitle(const std::string& title, unsigned state);
    void setTitleColor(const Color& color, unsigned state);
    void setImage(std::shared_ptr<DrawableImage> image, unsigned state);
    void setBackgroundImage(std::shared_ptr<DrawableImage> image, unsigned state);
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    std::shared_ptr<DrawableImage> imageForState(unsigned state) const;
    std::shared_ptr<DrawableImage> backgroundImageForState(unsigned state) const;
    std::string currentTitle() const { return titleForState(state()); }

    Label& titleLabel() const { return *titleLabel_; }
    ImageView& imageView() const { return *imageView_; }
    ButtonType buttonType() const { return type_; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool shows);

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    bool drawsContent() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    template <class T>
    static std::optional<T> forState(const std::map<unsigned, T>& table, unsigned state);
    void updateContent();
    void updateGlow();

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, std::shared_ptr<DrawableImage>> images_;
    std::map<unsigned, std::shared_ptr<DrawableImage>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    bool showsTouch_ = false;
    std::shared_ptr<TouchGlowView> glow_;
};

}  // namespace hv
