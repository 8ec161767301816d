/*
 * Drives a search bar by taps, typed keys and calls from code, and checks the exact order in which
 * its delegate hears of them. The logging delegate turns each callback into a short string, so a
 * test compares one whole list, and an extra, missing or misplaced call fails it. The fixture
 * keeps the bar's first delegate alive and gives the driver its way to let time pass. The last
 * test looks at rendered pixels instead.
 */
#include <functional>
#include <string>
#include <vector>

#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// What a search bar tells, a few words each.
struct SearchLog : SearchBarDelegate {
    // Logged before the answer is given, so a refused attempt leaves its entry too.
    bool searchBarShouldBeginEditing(SearchBar&) override {
        heard.push_back("should begin");
        return allowsEditing;
    }
    void searchBarTextDidBeginEditing(SearchBar&) override { heard.push_back("began"); }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override {
        heard.push_back("text " + text);
        // Runs after the entry is stored, so a test can swap the delegate from inside the callback
        // and still find this call logged.
        if (onChange) onChange();
    }
    void searchBarSearchButtonClicked(SearchBar&) override { heard.push_back("search"); }
    void searchBarCancelButtonClicked(SearchBar&) override { heard.push_back("cancel"); }
    void searchBarTextDidEndEditing(SearchBar&, EditingEnd end) override {
        heard.push_back(end == EditingEnd::Cancelled ? "cancelled" : "ended");
    }

    std::vector<std::string> heard;
    bool allowsEditing = true;
    std::function<void()> onChange;
};

class SearchBarTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        bar = std::make_shared<SearchBar>(Rect{0, 0, 400, SearchBar::kHeight});
        bar->setPlaceholder("Search");
        bar->setDelegate(log);
        window->addSubview(bar);
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    void TearDown() override {
        // The driver works on the base's window, so it goes before the base tears down.
        driver.reset();
        UITest::TearDown();
    }
    // The field inside the bar: the one view whose text is the bar's.
    TextField& field() {
        for (auto& sub : bar->subviews()) {
            if (auto* found = dynamic_cast<TextField*>(sub.get())) return *found;
        }
        throw std::logic_error("the search bar has no field");
    }
    // The rectangle is in the field's own coordinates; converting to no view gives the window
    // point that the touches take.
    void tapClearButton() {
        Rect clear = field().clearButtonRect();
        Point point = field().convertPointTo({clear.midX(), clear.midY()}, nullptr);
        window->touchDown(1, point);
        window->touchUp(1, point);
    }

    std::shared_ptr<SearchLog> log = std::make_shared<SearchLog>();
    std::shared_ptr<SearchBar> bar;
    std::unique_ptr<ViewDriver> driver;
};

TEST_F(SearchBarTest, EditingTypingClearingSearchingAndCancellingReachTheDelegateInOrder) {
    EXPECT_EQ(bar->displayedText(), "Search");
    EXPECT_EQ(driver->findByLabel("Cancel"), nullptr);

    // A refusal keeps the field from editing.
    log->allowsEditing = false;
    ASSERT_TRUE(driver->tap(*bar)) << driver->problem();
    EXPECT_FALSE(bar->isEditing());
    log->allowsEditing = true;
    // The bar asks anew after a refusal, hence two "should begin" but one "began" in the list.
    ASSERT_TRUE(driver->tap(*bar)) << driver->problem();
    EXPECT_TRUE(bar->isEditing());

    driver->typeText("a");
    // A typed string is one change, not one per letter: "a" then "bc" is told as "text a" and
    // "text abc", and the backspace as "text ab".
    driver->typeText("bc");
    window->typeBackspace();
    EXPECT_EQ(bar->displayedText(), "ab");
    driver->typeText("\n");
    ASSERT_TRUE(field().isClearButtonShown());
    tapClearButton();
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(bar->displayedText(), "Search");

    bar->setShowsCancelButton(true, true);
    View* cancel = driver->findByLabel("Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_LT(field().frame().maxX(), cancel->frame().minX());
    ASSERT_TRUE(driver->tap(*cancel)) << driver->problem();
    bar->resignFirstResponder();
    // Text set from code is told as typing is; the same text again is no change.
    bar->setText("xyz");
    bar->setText("xyz");
    EXPECT_EQ(log->heard, (std::vector<std::string>{"should begin", "should begin", "began", "text a", "text abc",
                                                    "text ab", "search", "text ", "cancel", "ended", "text xyz"}));
}

// Escape brings back the text searched for last, as typing would, and ends
// the editing cancelled, the end's veto not asked.
TEST_F(SearchBarTest, EscapeBringsBackTheTextSearchedForAndEndsCancelled) {
    struct Veto : SearchLog {
        bool searchBarShouldEndEditing(SearchBar&) override {
            // Put in the list if the bar asks, so comparing the whole list below also shows that
            // it did not.
            heard.push_back("should end");
            return false;
        }
    };
    auto vetoing = std::make_shared<Veto>();
    bar->setDelegate(vetoing);
    ASSERT_TRUE(driver->tap(*bar)) << driver->problem();
    driver->typeText("abba\n");
    // The search made "abba" the text to return to; this makes it "abba gold", which Escape undoes
    // with one more text entry.
    driver->typeText(" gold");
    window->typeEscape();
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(bar->text(), "abba");
    EXPECT_EQ(vetoing->heard, (std::vector<std::string>{"should begin", "began", "text abba", "search",
                                                        "text abba gold", "text abba", "cancelled"}));
}

TEST_F(SearchBarTest, EachCallGoesToTheDelegateOfThatMomentAndNeverToOneThatIsGone) {
    auto next = std::make_shared<SearchLog>();
    // The swap happens during "text x", which the old delegate has logged by then; "y" reaches
    // only the new one, as "text xy".
    log->onChange = [&] { bar->setDelegate(next); };
    ASSERT_TRUE(driver->tap(*bar)) << driver->problem();
    driver->typeText("x");
    driver->typeText("y");
    EXPECT_EQ(log->heard, (std::vector<std::string>{"should begin", "began", "text x"}));
    EXPECT_EQ(next->heard, std::vector<std::string>{"text xy"});

    next.reset();
    // With the test's hold on the second delegate dropped, the bar must still take typing and
    // clearing, and the first delegate stays at its three entries.
    driver->typeText("z\n");
    tapClearButton();
    bar->resignFirstResponder();
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(log->heard.size(), 3u);
}

TEST_F(SearchBarTest, TheBarIsBlueGreyAroundAWhiteRoundedFieldWithAMagnifier) {
    auto image = ViewRenderer::renderToImage(*bar);
    Color top = image->pixel(200, 2);
    EXPECT_GT(top.blue, top.red);
    EXPECT_GT(top.red, 0.6);
    expectColorNear(image->pixel(bar->bounds().maxX() - 30, 22), Color::whiteColor());
    // The magnifier's ring, left of the field's text.
    Rect text = field().frame();
    bool ringDrawn = false;
    // One dark enough pixel in this row will do, so the ring may shift a little without failing
    // the test.
    for (double x = 11; x < text.minX(); ++x) ringDrawn = ringDrawn || image->pixel(int(x), 21).red < 0.8;
    EXPECT_TRUE(ringDrawn);
}

}  // namespace
}  // namespace hv
