#include <gtest/gtest.h>

#include "Classes/shell/app/HovraScript.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "tests/UI/TableTestSupport.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

using HovraScriptTest = UITest;

// A script drags a list by a row's text or from a point of the window, as a
// person would; a drag it cannot read or make says why, and the script goes on.
TEST_F(HovraScriptTest, DragsScrollAListFromARowOrAPointAndTheOnesThatCannotSayWhy) {
    auto list = std::make_shared<ScrollView>(Rect{0, 0, 400, 600});
    list->setContentSize({400, 4400});
    for (int i = 0; i < 100; ++i) {
        auto row = std::make_shared<Label>(Rect{0, i * 44.0, 400, 44});
        row->setText("Row " + std::to_string(i));
        list->addSubview(row);
    }
    window->addSubview(list);
    HovraScript script(*window,
                       {"drag \"Row 3\" 0 -200", "drag 200 300 0 -100", "drag \"Row 3\" 0", "drag \"No Such Row\" 0 10",
                        "drag 2000 10 0 10"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(list->contentOffset().y, 300);
    EXPECT_EQ(problems,
              "script line 3: drag takes \"label\" DX DY, or X Y DX DY\n"
              "script line 4: nothing shows \"No Such Row\"\n"
              "script line 5: cannot drag from 2000 10 0 10: outside the window\n");
}

// A script reads and drives a list as a person does: it holds a row down,
// swipes one, touches an index title and scrolls; what it cannot do says why.
TEST_F(HovraScriptTest, LongPressesSwipesIndexTouchesAndScrollsDriveATable) {
    auto rows = Rows::lettered(5, 10);
    auto table = std::make_shared<TableView>(window->bounds());
    table->setDataSource(rows);
    window->addSubview(table);
    int pressed = 0;
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addTarget([&](GestureRecognizer& r) { pressed += r.state() == GestureState::Began; });
    table->addGestureRecognizer(press);
    window->layoutIfNeeded();
    HovraScript script(*window,
                       {"longpress \"A 1\"", "swipe left \"A 2\"", "tap \"Delete\"", "swipe up \"A 2\"", "index \"C\"",
                        "index \"Ä\"", "scroll 100", "scroll far"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    EXPECT_FALSE(finished);
    EXPECT_EQ(pressed, 0);
    advance(2);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(rows->heard, std::vector<std::string>{"delete 0.2"});
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).minY() + 100);
    EXPECT_EQ(problems,
              "script line 4: swipe takes left or right, then \"label\"\n"
              "script line 6: cannot touch \"Ä\": no index title \"Ä\"\n"
              "script line 8: scroll takes DY\n");
}

}  // namespace
}  // namespace hv
