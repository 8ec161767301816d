#pragma once

#include <functional>
#include <memory>

#include "Font.h"
#include "ScrollView.h"
#include "TextInput.h"

namespace hv {

// The platform's text view: wrapped text that scrolls, its content as tall
// as the measured text (the content inset adds room around it); when
// editable a tap makes it the first responder and typing goes to its end.
class TextView : public ScrollView, private TextInput {
public:
    explicit TextView(const Rect& frame = {});
    std::string className() const override { return "TextView"; }
    std::string displayedText() const override { return text_; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    void setFont(std::shared_ptr<Font> font);
    void setTextColor(const Color& color);
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    void setDidChange(std::function<void(TextView&)> didChange) { didChange_ = std::move(didChange); }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void touchesEnded(const TouchList& touches) override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void textChanged();

    std::string text_;
    std::shared_ptr<Font> font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool editing_ = false;
    std::function<void(TextView&)> didChange_;
};

}  // namespace hv
