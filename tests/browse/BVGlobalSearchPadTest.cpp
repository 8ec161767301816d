// The global search against the fake server's library, answered as the
// captured server did: a level titled "Search <text> in:" with the row
// "My Music", which opens a level of its own; "count" 0 without hits.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/browse/BVGlobalSearchPad.h"
#include "Classes/library/HVMenu.h"
#include "Platform/UI/TableView.h"
#include "SearchScreenTestSupport.h"

namespace hv {
namespace {

class BVGlobalSearchPadTest : public SearchScreenTest<BVGlobalSearchPad> {
protected:
    std::shared_ptr<BVGlobalSearchPad> makeScreen() override { return BVGlobalSearchPad::initWithRootTitle("", Value()); }
    std::vector<Value> searchesSent(size_t expected) { return sentSince({"globalsearch"}, expected); }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (int row = 0; screen->list() && row < screen->list()->count(); ++row)
            texts.push_back(screen->list()->entryForRow(row)["text"].stringValue());
        return texts;
    }
    void pressSearch(const std::string& text) {
        bar->setText(text);
        screen->searchBarSearchButtonClicked(*bar);
    }
};

// The words of a global search for the text, as the list sends it.
Value globalSearchFor(const std::string& text) {
    return words({"globalsearch", "items", 0, 100, "menu:globalsearch", "search:" + text, "useContextMenu:1",
                  "userInterfaceIdiom:Hovra"});
}

TEST_F(BVGlobalSearchPadTest, TheSearchButtonSearchesTheTrimmedTextAndAnyChangeOfTheTextDropsTheResults) {
    enum Step { Type, Button };
    struct Case {
        const char* what;
        Step step;
        const char* text;
        std::vector<Value> sent;
        std::string title;
        std::vector<std::string> rows;
        bool sameList;  // as the step before
    };
    const Case cases[] = {
        {"blanks", Button, " \t ", {}, "Search", {}, false},
        {"a search", Button, " Study\t", {globalSearchFor("Study")}, "Search Study in:", {"My Music"}, false},
        {"the same again: the same list reloads", Button, " Study\t", {globalSearchFor("Study")}, "Search Study in:",
         {"My Music"}, true},
        {"typing", Type, "Stud", {}, "Search", {}, false},
        {"another search", Button, "Noise", {globalSearchFor("Noise")}, "Search Noise in:", {"My Music"}, false},
        {"emptied by the button", Button, "", {}, "Search", {}, false},
    };
    HVBaseList* before = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setText(c.text);
        if (c.step == Button) screen->searchBarSearchButtonClicked(*bar);
        EXPECT_EQ(searchesSent(c.sent.size()), c.sent);
        EXPECT_EQ(screen->navigationItem().title(), c.title);
        EXPECT_EQ(rowTexts(), c.rows);
        EXPECT_EQ(screen->tableView().numberOfRowsInSection(0), int(c.rows.size()));
        if (c.sameList) {
            EXPECT_EQ(screen->list(), before);
        }
        before = screen->list();
    }
}

TEST_F(BVGlobalSearchPadTest, TypingAfterAResultClosesItsLevelAndShowingTheScreenAgainDoesNotReload) {
    pressSearch("Study");
    ASSERT_EQ(searchesSent(1).size(), 1u);
    select(*screen, 0);
    ASSERT_TRUE(runUntil([&] {
        advance(0.1);
        return top() != screen.get();
    }));
    searchesSent(1);
    // Back to the search, and shown again: nothing sent, the results stay.
    column().popToRootViewControllerAnimated(false);
    advance(0.5);
    EXPECT_EQ(searchesSent(0), std::vector<Value>{});
    EXPECT_EQ(rowTexts(), std::vector<std::string>{"My Music"});
    select(*screen, 0);
    ASSERT_TRUE(runUntil([&] {
        advance(0.1);
        return top() != screen.get();
    }));
    bar->setText("S");
    advance(0.5);
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(screen->list(), nullptr);
}

// A reply still on its way when the text changes never fills the idle screen.
TEST_F(BVGlobalSearchPadTest, ALatePageNeverReachesTheIdleScreen) {
    fake.scriptCommand({"globalsearch", "items"}, [](const FakeCommand&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return FakeReply::result(Value::dictionary(
            {{"count", 1}, {"title", "Search Study in:"}, {"item_loop", Value::array({item({{"text", "My Music"}})})}}));
    });
    pressSearch("Study");
    ASSERT_TRUE(fake.waitForCometdMessage([](const FakeBayeuxMessage& message) {
        return message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == "globalsearch";
    }));
    bar->setText("Stud");
    runUntil([] { return false; }, 0.8);
    advance(0.5);
    EXPECT_EQ(screen->navigationItem().title(), "Search");
    EXPECT_EQ(screen->tableView().numberOfRowsInSection(0), 0);
}

// A reply without rows (the server found nothing) shows its title and no
// result, as an empty menu does.
TEST_F(BVGlobalSearchPadTest, AnEmptyReplyShowsNoResult) {
    pressSearch("Nothing");
    searchesSent(1);
    for (const std::string& text : rowTexts()) EXPECT_EQ(text, "");
    EXPECT_EQ(screen->navigationItem().title(), "Search Nothing in:");
}

}  // namespace
}  // namespace hv
