#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/EditableText.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/PressedKey.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A field being edited in the window; keys go in as the window host passes
// them on: "type:..." as typed text, anything else a key by its name
// ("shift+Left", "ctrl+v").
class TextEditingTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->addSubview(field);
        Pasteboard::general().setString("");
    }
    // What a case copied stays no later case's pasteboard.
    void TearDown() override {
        Pasteboard::general().setString("");
        UITest::TearDown();
    }
    void press(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            if (key.starts_with("type:")) {
                window->typeText(key.substr(5));
            } else {
                std::optional<PressedKey> pressed = PressedKey::parse(key);
                ASSERT_TRUE(pressed) << key;
                EXPECT_TRUE(window->pressKey(*pressed)) << key << " not taken";
            }
        }
    }
    // Where the caret stands after the text's first characters (bytes),
    // in the window: a little into the next character.
    Point afterPrefix(const std::string& text, size_t bytes) const {
        Rect box = field->textRect();
        double x = box.minX() + (bytes ? sizeWithFont(text.substr(0, bytes), *Font::systemFontOfSize(17)).width : 0) + 1;
        return field->convertPointTo({x, box.midY()}, nullptr);
    }

    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{100, 100, 300, 31});
};

// Each editing key does what it does in GTK's entry; the caret's byte and
// the selection after the keys tell where it left them.
TEST_F(TextEditingTest, EachEditingKeyEditsAsGtksEntryDoes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        std::string edited;
        std::string selected;
        size_t caret;
        std::string pasteboard = "before";
    };
    const std::string kitchen = "Kitchen radio";
    const std::string cafe = "Cafe\u0301!";
    const Case cases[] = {
        {"Left twice, then typed", kitchen, {"Left", "Left", "type:X"}, "Kitchen radXio", "", 12},
        {"Home, then typed", kitchen, {"Home", "type:A "}, "A Kitchen radio", "", 2},
        {"End after moving", kitchen, {"Home", "Right", "Right", "End", "type:!"}, "Kitchen radio!", "", 14},
        {"keypad arrows", kitchen, {"KP_Home", "KP_Right", "type:-"}, "K-itchen radio", "", 2},
        {"Shift+Right selects, typing replaces", kitchen, {"Home", "shift+Right", "shift+Right", "shift+Right"}, kitchen,
         "Kit", 3},
        {"typing over a selection", kitchen, {"Home", "shift+Right", "shift+Right", "shift+Right", "type:B"},
         "Bchen radio", "", 1},
        {"Shift+Left, then BackSpace", kitchen, {"shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "BackSpace"},
         "Kitchen ", "", 8},
        {"Shift+Home, then Delete", kitchen, {"Left", "shift+Home", "Delete"}, "o", "", 0},
        {"Shift+End selects to the end", kitchen, {"Home", "Right", "shift+End"}, kitchen, "itchen radio", 13},
        {"Left ends a selection at its start", kitchen, {"shift+Left", "shift+Left", "Left", "type:_"}, "Kitchen rad_io", "", 12},
        {"Right ends a selection at its end", kitchen, {"Home", "shift+Right", "Right", "type:_"}, "K_itchen radio", "", 2},
        {"Delete deletes forward", kitchen, {"Home", "Delete"}, "itchen radio", "", 0},
        {"Delete at the end", kitchen, {"Delete"}, kitchen, "", 13},
        {"BackSpace at the start", kitchen, {"Home", "BackSpace"}, kitchen, "", 0},
        {"Ctrl+A selects all", kitchen, {"Home", "ctrl+a"}, kitchen, kitchen, 13},
        {"Ctrl+A, then typed", kitchen, {"ctrl+a", "type:Den"}, "Den", "", 3},
        {"Ctrl+C copies, Ctrl+V pastes", kitchen, {"ctrl+a", "ctrl+c", "End", "ctrl+v"}, kitchen + kitchen, "", 26, kitchen},
        {"Ctrl+X cuts", kitchen, {"shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "ctrl+x", "Home", "ctrl+v"},
         "radioKitchen ", "", 5, "radio"},
        {"Shift+Delete cuts, Shift+Insert pastes", kitchen,
         {"shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Delete", "Home", "shift+Insert"},
         "radioKitchen ", "", 5, "radio"},
        {"Ctrl+Insert copies", kitchen, {"ctrl+a", "ctrl+Insert"}, kitchen, kitchen, 13, kitchen},
        {"copying nothing keeps the pasteboard", kitchen, {"ctrl+c", "ctrl+x"}, kitchen, "", 13},
        {"an accented letter is one step", cafe, {"End", "Left", "Left", "type:X"}, "CafX" + cafe.substr(3), "", 4},
        {"BackSpace takes the accented letter", cafe, {"End", "Left", "BackSpace"}, "Caf!", "", 3},
        {"Delete takes the accented letter", cafe, {"Home", "Right", "Right", "Right", "Delete"}, "Caf!", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pasteboard::general().setString("before");
        field->setText(c.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        press(c.keys);
        EXPECT_EQ(field->text(), c.edited);
        EXPECT_EQ(field->editableText().selectedText(), c.selected);
        EXPECT_EQ(field->editableText().caret(), c.caret);
        EXPECT_EQ(Pasteboard::general().string().value_or(""), c.pasteboard);
        field->resignFirstResponder();
    }
}

// The delegate is asked with the range each key replaces, in UTF-16 units,
// and a refusal leaves text and caret as they were.
TEST_F(TextEditingTest, TheDelegateIsAskedWithTheRangeEachKeyReplaces) {
    struct Asked {
        Range range;
        std::string replacement;
    };
    std::vector<Asked> asked;
    bool allow = true;
    TextFieldDelegate delegate;
    delegate.shouldChangeCharacters = [&](TextField&, Range range, const std::string& replacement) {
        asked.push_back({range, replacement});
        return allow;
    };
    field->setDelegate(delegate);
    field->setText("\U0001F3B5 Den");
    ASSERT_TRUE(field->becomeFirstResponder());
    press({"Home", "Delete", "shift+End", "type:Kitchen"});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].range, (Range{0, 2})) << "the note is two units";
    EXPECT_EQ(asked[0].replacement, "");
    EXPECT_EQ(asked[1].range, (Range{0, 4}));
    EXPECT_EQ(asked[1].replacement, "Kitchen");
    EXPECT_EQ(field->text(), "Kitchen");

    allow = false;
    press({"Left", "BackSpace"});
    EXPECT_EQ(field->text(), "Kitchen");
    EXPECT_EQ(field->editableText().caret(), 6u);
}

// Delete, and any other key whose character is a control character, puts
// nothing into the field: whatever path text takes in (typed, committed by
// an input method, pasted), control characters never reach it.
TEST_F(TextEditingTest, NoControlCharacterGoesIntoAFieldByAnyPath) {
    field->setText("Kitchen");
    ASSERT_TRUE(field->becomeFirstResponder());
    press({"Delete"});
    window->typeText("\x7f");
    window->typeText("\x1b\x08\t");
    field->typeText("\u0085\x7f");
    Pasteboard::general().setString("\x7f\x01");
    press({"ctrl+v"});
    EXPECT_EQ(field->text(), "Kitchen") << "a tab alone is at both ends of what is typed";
    press({"ctrl+a"});
    window->typeText("\x7f");
    EXPECT_EQ(field->text(), "Kitchen") << "a control character does not even replace the selection";
}

// What is pasted, committed or typed is cleaned by one rule: a one-line
// field turns each line break and tab inside the text into a space and drops
// those at its ends; a text view keeps line breaks (as "\n") and tabs;
// both drop every other control character and mend bytes that are no UTF-8.
TEST_F(TextEditingTest, PastedTextIsCleanedByOneRule) {
    struct Case {
        const char* pasted;
        const char* oneLine;
        const char* manyLines;
    };
    const Case cases[] = {
        {"192.168.1.20:9000\n", "192.168.1.20:9000", "192.168.1.20:9000\n"},
        {"\r\nKitchen\r\n\r\n", "Kitchen", "\nKitchen\n\n"},
        {"line one\r\nline two\rthree", "line one line two three", "line one\nline two\nthree"},
        {"tab\there", "tab here", "tab\there"},
        {"\t127.0.0.5:9000\n", "127.0.0.5:9000", "\t127.0.0.5:9000\n"},
        {"\tabc\t", "abc", "\tabc\t"},
        {"\n\t 127.0.0.8:9000 \t\r\n", " 127.0.0.8:9000 ", "\n\t 127.0.0.8:9000 \t\n"},
        {"bell\x07, escape\x1b, delete\x7f, \xc2\x85next\xc2\x9b", "bell, escape, delete,  next", "bell, escape, delete, \nnext"},
        {"\u2028para\u2029graph", "para graph", "\npara\ngraph"},
        {"bad \xff byte", "bad \uFFFD byte", "bad \uFFFD byte"},
        {"\x01\x7f\n", "", "\n"},
        {"サカナクション 坂本 ê 👍🏽", "サカナクション 坂本 ê 👍🏽", "サカナクション 坂本 ê 👍🏽"},
    };
    auto view = std::make_shared<TextView>(Rect{100, 200, 400, 200});
    window->addSubview(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(EditableText::clean(c.pasted, EditableText::Lines::One), c.oneLine);
        EXPECT_EQ(EditableText::clean(c.pasted, EditableText::Lines::Many), c.manyLines);

        Pasteboard::general().setString(c.pasted);
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        press({"ctrl+v"});
        EXPECT_EQ(field->text(), c.oneLine);
        view->setText("");
        ASSERT_TRUE(view->becomeFirstResponder());
        press({"ctrl+v"});
        EXPECT_EQ(view->text(), c.manyLines);
        view->resignFirstResponder();
    }
}

// A one-line field holds at most its limit of characters: a longer paste
// is cut there, or before it where the cut would part a character as the
// reader sees it (a letter from its accent, a flag's two halves); what the
// selection frees counts, a full field takes no more, and a text view cuts
// nothing.
TEST_F(TextEditingTest, AOneLineFieldCutsWhatIsPastedPastItsLimit) {
    constexpr size_t kLimit = EditableText::kOneLineLimit;
    const std::string xs(kLimit - 1, 'x');
    struct Case {
        const char* name;
        std::string held;
        size_t selected;
        std::string pasted;
        std::string expected;
    };
    const Case cases[] = {
        {"a megabyte into an empty field", "", 0, std::string(1 << 20, 'a'), std::string(kLimit, 'a')},
        {"a cut after a letter that takes an accent", "", 0, xs + "e\u0301z", xs},
        {"a cut inside a flag", "", 0, xs + "\U0001F1EB\U0001F1F7", xs},
        {"the room a selection frees", std::string(kLimit - 10, 'k'), 5, "0123456789abcdefghij", std::string(kLimit - 15, 'k') + "0123456789abcde"},
        {"a full field", std::string(kLimit, 'k'), 0, "more", std::string(kLimit, 'k')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.held);
        ASSERT_TRUE(field->becomeFirstResponder());
        for (size_t i = 0; i < c.selected; ++i) press({"shift+Left"});
        Pasteboard::general().setString(c.pasted);
        press({"ctrl+v"});
        EXPECT_EQ(field->text(), c.expected);
        field->resignFirstResponder();
    }
    auto view = std::make_shared<TextView>(Rect{100, 200, 400, 200});
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    Pasteboard::general().setString(std::string(kLimit + 1, 'a'));
    press({"ctrl+v"});
    EXPECT_EQ(view->text().size(), kLimit + 1);
}

// A secure field takes a paste but gives nothing away: neither copy nor
// cut touch the pasteboard or the text, and an input method is told no
// text around the caret.
TEST_F(TextEditingTest, ASecureFieldCopiesAndCutsNothing) {
    field->setSecureTextEntry(true);
    field->setText("secret");
    ASSERT_TRUE(field->becomeFirstResponder());
    Pasteboard::general().setString("before");
    press({"ctrl+a", "ctrl+c", "ctrl+x", "shift+Delete", "ctrl+Insert"});
    EXPECT_EQ(Pasteboard::general().string(), "before");
    EXPECT_EQ(field->text(), "secret");
    std::string around;
    size_t caret = 0;
    EXPECT_FALSE(field->surroundingText(around, caret));
    press({"ctrl+v"});
    EXPECT_EQ(field->text(), "before");
}

// A click while the field edits places the caret at the nearest character
// boundary, a drag selects from where it went down, and a click that
// begins the editing puts the caret where it landed; in a secure field the
// dots stand for the characters.
TEST_F(TextEditingTest, AClickPlacesTheCaretAndADragSelects) {
    struct Case {
        const char* name;
        bool secure;
        bool editing;
        size_t down;
        size_t up;
        std::string selected;
        size_t caret;
    };
    const std::string text = "Kitchen radio";
    const Case cases[] = {
        {"a click that begins the editing", false, false, 7, 7, "", 7},
        {"a click while editing", false, true, 3, 3, "", 3},
        {"a click past the end", false, true, 40, 40, "", 13},
        {"a drag to the right", false, true, 3, 10, "chen ra", 10},
        {"a drag to the left", false, true, 10, 3, "chen ra", 3},
        {"a click in a secure field", true, true, 3, 3, "", 3},
        {"a drag in a secure field", true, true, 1, 4, "itc", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setSecureTextEntry(c.secure);
        field->setText(text);
        if (c.editing) ASSERT_TRUE(field->becomeFirstResponder());
        auto at = [&](size_t characters) {
            if (characters > text.size()) {
                Point end = afterPrefix(text, text.size());
                return Point{end.x + 100, end.y};
            }
            if (!c.secure) return afterPrefix(text, characters);
            std::string dots;
            for (size_t i = 0; i < characters; ++i) dots += "\u2022";
            Rect box = field->textRect();
            double x = box.minX() + (characters ? sizeWithFont(dots, *Font::systemFontOfSize(17)).width : 0) + 1;
            return field->convertPointTo({x, box.midY()}, nullptr);
        };
        window->touchDown(1, at(c.down));
        window->touchMove(1, at(c.up));
        window->touchUp(1, at(c.up));
        EXPECT_TRUE(field->isEditing());
        EXPECT_EQ(field->editableText().selectedText(), c.selected);
        EXPECT_EQ(field->editableText().caret(), c.caret);
        field->resignFirstResponder();
    }
}

// The selection shows highlighted behind the text while the field edits.
TEST_F(TextEditingTest, TheSelectionShowsHighlighted) {
    field->setBackgroundColor(Color::whiteColor());
    field->setText("Kitchen radio");
    ASSERT_TRUE(field->becomeFirstResponder());
    press({"Home", "shift+Right", "shift+Right", "shift+Right"});
    Rect selected = field->selectionRect();
    Rect box = field->textRect();
    EXPECT_NEAR(selected.minX(), box.minX(), 0.5);
    EXPECT_NEAR(selected.width(), sizeWithFont("Kit", *Font::systemFontOfSize(17)).width, 1);
    auto drawn = ViewRenderer::renderToImage(*field);
    auto highlighted = [](const Color& c) { return c.blue > 0.9 && c.red < 0.8 && c.red > 0.6; };
    Rect after{selected.maxX() + 4, box.minY(), 40, box.height()};
    EXPECT_GT(countPixels(*drawn, highlighted, selected.insetBy(0, 2)), int(selected.width() * 4));
    EXPECT_EQ(countPixels(*drawn, highlighted, after), 0);
}

// What an input method composes shows underlined at the caret, the caret
// at its cursor; the text itself holds it only once committed.
TEST_F(TextEditingTest, AnInputMethodsCompositionShowsAtTheCaretUntilCommitted) {
    field->setText("Kitchen radio");
    ASSERT_TRUE(field->becomeFirstResponder());
    press({"Home", "Right", "Right", "Right", "Right", "Right", "Right", "Right"});
    field->setComposition("さか", 3);
    EXPECT_EQ(field->text(), "Kitchen radio");
    EXPECT_EQ(field->displayedText(), "Kitchenさか radio");
    Rect box = field->textRect();
    EXPECT_NEAR(field->caretRect().minX() - box.minX(), sizeWithFont("Kitchenさ", *Font::systemFontOfSize(17)).width, 1);
    field->setBackgroundColor(Color::whiteColor());
    auto drawn = ViewRenderer::renderToImage(*field);
    double underlineFrom = box.minX() + sizeWithFont("Kitchen", *Font::systemFontOfSize(17)).width + 2;
    double underlineTo = box.minX() + sizeWithFont("Kitchenさか", *Font::systemFontOfSize(17)).width - 2;
    auto dark = [](const Color& c) { return c.red < 0.3; };
    int underline = 0;
    for (int y = int(box.midY()); y < int(box.maxY()); ++y) {
        int across = countPixels(*drawn, dark, Rect{underlineFrom, double(y), underlineTo - underlineFrom, 1});
        underline = std::max(underline, across);
    }
    EXPECT_GE(underline, int(underlineTo - underlineFrom) - 1) << "a line under the composition";

    field->setComposition("", 0);
    field->typeText("坂");
    EXPECT_EQ(field->text(), "Kitchen坂 radio");
    EXPECT_EQ(field->editableText().caret(), std::string("Kitchen坂").size());
}

// A text view edits at its caret too: Home and End go to the ends of the
// line between line breaks, and Return types a line break.
TEST_F(TextEditingTest, ATextViewEditsAtItsCaret) {
    auto view = std::make_shared<TextView>(Rect{100, 200, 400, 200});
    window->addSubview(view);
    view->setText("first line\nsecond line");
    ASSERT_TRUE(view->becomeFirstResponder());
    press({"Home", "type:2nd: ", "Left", "Left", "shift+Left", "shift+Left", "shift+Left", "BackSpace"});
    EXPECT_EQ(view->text(), "first line\n: second line");
    press({"Left", "Left", "End", "Delete", "type:\n\n"});
    EXPECT_EQ(view->text(), "first line\n\n: second line");
    Rect caret = view->caretRect();
    EXPECT_GT(caret.minY(), view->caretRect().height()) << "on a line below the first";
}

}  // namespace
}  // namespace hv
