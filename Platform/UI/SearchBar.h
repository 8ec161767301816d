#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Color.h"
#include "SearchBarDelegate.h"
#include "TextInputTraits.h"
#include "View.h"

namespace hv {

class Button;
class TextField;
struct TextFieldDelegate;

// The platform's search bar: a rounded field with a magnifier at its left,
// the placeholder while it is empty, a clear button while it holds text,
// and, when asked for, a bookmark button at the field's right end and a
// Cancel button at the bar's right. A tap makes the field the first
// responder; the Return key is the Search key (or what the field's traits
// name). The delegate (not
// owned) can be replaced at any time, also from inside one of its own
// calls: each call goes to the delegate set at that moment. Main thread
// only.
class SearchBar : public View {
public:
    explicit SearchBar(const Rect& frame = {});
    std::string className() const override { return "SearchBar"; }
    std::string displayedText() const override;

    const std::string& text() const;
    // Tells the delegate of the change, as typing would.
    void setText(const std::string& text);
    const std::string& placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    void setAutocorrectionType(TextAutocorrectionType type);
    bool showsBookmarkButton() const { return showsBookmarkButton_; }
    void setShowsBookmarkButton(bool shows);
    // Without the magnifier the field takes its room.
    bool showsSearchIcon() const { return showsSearchIcon_; }
    void setShowsSearchIcon(bool shows);
    // The bar's colour; the platform's blue-grey when none is set.
    void setTintColor(std::optional<Color> tint);
    // The field, for its keyboard traits and border.
    TextField& textField() const { return *field_; }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::weak_ptr<SearchBarDelegate>& delegate() const { return delegate_; }

    // The field is the window's first responder.
    bool isEditing() const;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void layoutSubviews() override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    // A tap beside the field (on the magnifier) begins editing too.
    void touchesEnded(const TouchList& touches) override;

    static constexpr double kHeight = 44;

private:
    // The rounded field's rectangle: the magnifier and the text field in it.
    Rect fieldArea() const;
    Rect bookmarkFrame(const Rect& area) const;
    double magnifierWidth() const;
    void placeSubviews();
    TextFieldDelegate fieldDelegate();
    void textChanged();
    void cancelTapped();
    void bookmarkTapped();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<Button> bookmark_;
    bool showsCancelButton_ = false;
    bool showsBookmarkButton_ = false;
    bool showsSearchIcon_ = true;
    std::optional<Color> tint_;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace hv
