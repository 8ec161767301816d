#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A field in a panel of the window; the keyboard's notifications noted
// with the frame they carry.
class TextFieldInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        panel = std::make_shared<View>(Rect{100, 100, 400, 300});
        window->addSubview(panel);
        field = std::make_shared<TextField>(Rect{20, 20, 200, 31});
        panel->addSubview(field);
        for (const char* name : {Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillHide, Keyboard::kDidHide}) {
            observers.push_back(NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const Notification& n) { heard.push_back({n.name, Keyboard::endFrame(n.userInfo)}); }));
        }
    }
    void TearDown() override {
        field->resignFirstResponder();
        UITest::TearDown();
    }
    struct Heard {
        std::string name;
        Rect frame;
    };
    std::shared_ptr<View> panel;
    std::shared_ptr<TextField> field;
    std::vector<Registration> observers;
    std::vector<Heard> heard;
};

TEST_F(TextFieldInputTest, AnInputViewShowsInTheKeyboardsPlaceAndTheNotificationsCarryItsFrame) {
    auto input = std::make_shared<View>(Rect{0, 0, 320, 260});
    field->setInputView(input);
    ASSERT_TRUE(field->becomeFirstResponder());
    Rect shown{0, 768 - 260, 1024, 260};
    EXPECT_EQ(input->superview(), window.get());
    EXPECT_EQ(input->frame(), shown);
    EXPECT_EQ(Keyboard::shared().inputView(), input.get());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, Keyboard::kWillShow);
    EXPECT_EQ(heard[1].frame, shown);

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(input->superview());
    EXPECT_FALSE(Keyboard::shared().inputView());
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2].name, Keyboard::kWillHide);
    EXPECT_EQ(heard[3].frame, shown.offsetBy(0, 260)) << "it leaves below the window";

    field->setInputView(nullptr);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(heard.back().frame, (Rect{0, 768, 1024, 0})) << "without one, the hardware keyboard takes no room";
}

TEST_F(TextFieldInputTest, TheKeyboardTraitsAndBorderAreKeptAndShowInTheTree) {
    EXPECT_EQ(field->dumpedState(), "");
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setReturnKeyType(ReturnKeyType::Done);
    field->setAutocorrectionType(TextAutocorrectionType::No);
    field->setAutocapitalizationType(TextAutocapitalizationType::None);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    EXPECT_EQ(field->traits().keyboardType, KeyboardType::NumberPad);
    EXPECT_NE(dumpTree(*window).find("keyboard=NumberPad return=Done autocorrection=No capitalization=None border=RoundedRect"),
              std::string::npos)
        << dumpTree(*window);
}

TEST_F(TextFieldInputTest, EndEditingAsksTheDelegateUnlessForced) {
    int ended = 0;
    TextFieldDelegate delegate;
    delegate.shouldEndEditing = [](TextField&) { return false; };
    delegate.didEndEditing = [&](TextField&) { ++ended; };
    field->setDelegate(delegate);
    auto elsewhere = std::make_shared<View>(Rect{600, 100, 100, 100});
    window->addSubview(elsewhere);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(elsewhere->endEditing(false)) << "no editing inside it";
    EXPECT_FALSE(panel->endEditing(false));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(panel->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace hv
