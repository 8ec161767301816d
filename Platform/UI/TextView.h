#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Caret.h"
#include "Font.h"
#include "Platform/Foundation/Range.h"
#include "ScrollView.h"
#include "TextInput.h"
#include "TextStyle.h"

namespace hv {

class TextView;

// The text view's delegate; each question left empty answers yes.
struct TextViewDelegate {
    // The text typed (empty for a deletion) replacing the range of the
    // text, in UTF-16 units; no means the text stays as it is.
    std::function<bool(TextView&, Range range, const std::string& replacement)> shouldChangeTextInRange;
    // Asked before the view stops being the first responder (unless forced).
    std::function<bool(TextView&)> shouldEndEditing;
};

// The platform's text view: wrapped text that scrolls, its content as tall
// as the measured text (the content inset adds room around it), measured
// again when its width changes; when editable a tap makes it the first
// responder with the caret where it landed, and typing goes in at the
// caret, where it blinks, scrolled into view; the keys and the input method
// edit as TextInput tells (Home and End go to the ends of the line between
// line breaks), the selection shows highlighted, what an input method
// composes shows underlined at the caret. Escape ends its editing as
// resigning does and keeps the text: a
// text view holds a draft, which its screen's own buttons send or drop. A long text (licence texts run to
// hundreds of kilobytes) is laid out in blocks of whole lines, each
// measured once and drawn only where a drawing reaches it. A read-only view
// made selectable lets the user select its text: a drag selects a stretch
// (the wheel scrolls), a double click a word, and the shared edit menu
// (MenuController) shows above the selection; a single tap drops it.
class TextView : public ScrollView, public TextInput {
public:
    explicit TextView(const Rect& frame = {});
    std::string className() const override { return "TextView"; }
    std::string displayedText() const override { return text(); }

    const std::string& text() const { return editableText().text(); }
    void setText(const std::string& text);
    void setFont(std::shared_ptr<Font> font);
    void setTextColor(const Color& color);
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    void setDidChange(std::function<void(TextView&)> didChange) { didChange_ = std::move(didChange); }
    // The scroll view's delegate hears the scrolling, this one the editing.
    using ScrollView::setDelegate;
    void setDelegate(TextViewDelegate delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return editing_; }
    bool isEditingText() const override { return editing_; }
    // Ends the editing whatever the delegate says.
    void forceEndEditing();
    // Where the text goes while editing (the content's coordinates), empty
    // otherwise; lit or dark as the caret blinks.
    Rect caretRect() const;
    Rect caretRectInWindow() const override { return convertRectTo(caretRect(), nullptr); }
    const Caret& caret() const { return caret_; }

    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable);

    // The selection, in UTF-16 units of the text; Range::none() for none.
    // Setting it keeps it inside the text and shows no menu (the user's
    // selection, by mouse or driver, goes through selectByUser).
    Range selectedRange() const { return selection_; }
    void setSelectedRange(Range range);
    std::string selectedText() const;
    // Selects as the user does: the range, then the edit menu above it.
    void selectByUser(Range range);
    // Puts the selected text on the general pasteboard, replacing what it
    // held; nothing without a selection.
    void copy();
    // The selection's first line, in the view's coordinates (empty for none).
    Rect selectionRect() const;
    // The selected text, quoted, for the dumped tree.
    std::string dumpedState() const override;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void didMoveToWindow() override;
    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    void layoutSubviews() override;

protected:
    void makeChange(const EditableText::Change& change) override;
    void caretMoved() override;

private:
    // Lines of the text from start, laid out together, top down from top.
    struct Block {
        size_t start;
        size_t length;
        double top;
        double height;
    };
    void textChanged();
    // The text typed or deleted: measured anew, the caret lit and in view.
    void typed();
    // The user's selection by touch: the text view neither edits nor scrolls
    // under a drag.
    bool selectsByTouch() const { return selectable_ && !editable_; }
    // The text laid out: with what an input method composes at the caret.
    const std::string& shownText() const;
    // The byte of the shown text under the point (the view's coordinates).
    size_t byteAtPoint(Point point) const;
    // The boxes of the bytes from..to of the shown text, a line each, in
    // the view's coordinates.
    std::vector<Rect> rectsOfBytes(size_t from, size_t to) const;
    // The selection's boxes: the user's selection of a read-only view, the
    // editing's selection.
    std::vector<Rect> selectionRects() const;
    void selectBytes(size_t from, size_t to);
    void placeCaretByTap(const TouchList& touches);
    void drawCompositionUnderline(GraphicsContext& context) const;
    void selectWordAt(size_t byte);

    // The text with the composition, while there is one.
    std::string composed_;
    std::vector<Block> blocks_;
    double measuredWidth_ = 0;
    std::shared_ptr<Font> font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool editing_ = false;
    bool selectable_ = false;
    Range selection_ = Range::none();
    // Where the touch selecting now went down (a byte of the text).
    size_t selectionAnchor_ = 0;
    // When the last click that was not a drag ended, for a double click.
    double lastTapTime_ = -1e9;
    std::function<void(TextView&)> didChange_;
    TextViewDelegate delegate_;
    Caret caret_{*this};
};

}  // namespace hv
