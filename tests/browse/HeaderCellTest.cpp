/*
 * Checks how table section headers are pooled and found again, and how a view's gesture
 * recognisers are looked up by kind. The pool is class-wide state of TVHeaderCell kept per
 * identifier, so the fixture resets it before a test and counts the headers it had to make itself.
 * A header's tag holds its section, and being out of the table is what frees it for another one.
 */
#include "Classes/tablescreen/TVHeaderCell.h"
#include "Classes/tablescreen/UIViewHovra4iPad.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A table's header routine: release what the table dropped, take the header
// already showing the section, else a free one, else a new one.
class HeaderCellTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        TVHeaderCell::resetClassStateForTesting();
    }
    TVHeaderCell* headerForSection(int section) {
        // This has to come first: a header that left the table becomes free here, and without it
        // the dequeue below would find nothing and a new header would be made.
        TVHeaderCell::reuseCellsWithIdentifier(kIdentifier, table.get());
        TVHeaderCell* header = TVHeaderCell::findHeaderWithCellIdentifier(kIdentifier, section);
        if (!header) {
            auto made = TVHeaderCell::dequeueReusableCellWithIdentifier(kIdentifier);
            if (!made) {
                made = TVHeaderCell::initWithFrame({0, 0, 768, 22}, kIdentifier);
                ++made_;
            }
            // A dequeued header still carries the section it served before, and
            // findHeaderWithCellIdentifier goes by the tag.
            made->setTag(section);
            header = made.get();
            table->addSubview(made);
        }
        return header;
    }
    // The list is null until a header has been handed out for the identifier, so call this after
    // headerForSection.
    size_t usedCount() const { return TVHeaderCell::usedHeadersForCellIdentifier(kIdentifier)->size(); }

    static constexpr const char* kIdentifier = "defaultHeaderCell";
    std::shared_ptr<View> table = std::make_shared<View>(Rect{0, 0, 768, 1000});
    int made_ = 0;
};

// Notes the tag at the moment of the call, so setting a new tag afterwards does not change the
// record.
struct ReuseRecorder : TVHeaderCellDelegate {
    std::vector<std::pair<int, std::string>> reused;
    void cellWillBeReused(TVHeaderCell* header, const std::string& identifier) override {
        reused.emplace_back(header->tag(), identifier);
    }
};

TEST_F(HeaderCellTest, HeadersShowingAreFoundByTagAndDroppedOnesServeTheNextSections) {
    EXPECT_EQ(TVHeaderCell::usedHeadersForCellIdentifier(kIdentifier), nullptr);
    EXPECT_EQ(TVHeaderCell::dequeueReusableCellWithIdentifier(kIdentifier), nullptr);
    TVHeaderCell* first = headerForSection(0);
    TVHeaderCell* second = headerForSection(1);
    EXPECT_EQ(headerForSection(0), first);
    EXPECT_EQ(made_, 2);

    ReuseRecorder delegate;
    first->setDelegate(&delegate);
    first->removeFromSuperview();  // scrolled out of the table
    TVHeaderCell* third = headerForSection(2);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->tag(), 2);
    EXPECT_EQ(third->delegate(), nullptr);
    // One call, with tag 0: the delegate hears of the reuse before the header is tagged 2 and
    // before its delegate is cleared.
    EXPECT_EQ(delegate.reused, (std::vector<std::pair<int, std::string>>{{0, kIdentifier}}));
    EXPECT_EQ(made_, 2);
    EXPECT_EQ(usedCount(), 2u);
    EXPECT_EQ(headerForSection(1), second);
    EXPECT_EQ(TVHeaderCell::findHeaderWithCellIdentifier("other", 1), nullptr);
}

TEST_F(HeaderCellTest, ThePoolGrowsToTheMostHeadersShownAtOnce) {
    for (int section = 0; section < 3; ++section) headerForSection(section);
    // Loops over a copy, since removing a header changes the table's own list of subviews.
    for (auto& header : std::vector<std::shared_ptr<View>>(table->subviews())) header->removeFromSuperview();
    // Sections 3, 4 and 5 take the three freed headers; section 6 finds none left and makes the
    // fourth.
    for (int section = 3; section < 7; ++section) headerForSection(section);
    EXPECT_EQ(made_, 4);
    EXPECT_EQ(usedCount(), 4u);
}

TEST(GestureLookupTest, TheFirstRecogniserOfEachKindIsFound) {
    View view;
    EXPECT_EQ(tapGestureRecognizer(view), nullptr);
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    auto press = std::make_shared<LongPressGestureRecognizer>();
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto secondTap = std::make_shared<TapGestureRecognizer>();
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    // The swipe goes first and two taps are added, so a lookup that ignored the kind or took the
    // last match would fail.
    for (auto r : std::vector<std::shared_ptr<GestureRecognizer>>{swipe, press, tap, secondTap, pinch}) {
        view.addGestureRecognizer(r);
    }
    EXPECT_EQ(tapGestureRecognizer(view), tap.get());
    EXPECT_EQ(longPressGestureRecognizer(view), press.get());
    EXPECT_EQ(pinchGestureRecognizer(view), pinch.get());
}

}  // namespace
}  // namespace hv
