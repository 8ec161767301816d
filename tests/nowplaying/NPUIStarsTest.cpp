#include <string>
#include <vector>

#include "Classes/nowplaying/NPUIStars.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/ImageView.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

struct StarsTarget : std::enable_shared_from_this<StarsTarget> {
    std::vector<double> selected;
};

class NPUIStarsTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        // Room around the stars for a finger that leaves them.
        stars->setFrame({300, 100, 200, 30});
        window->addSubview(stars);
        stars->setTarget(target.get(), [this](NPUIStars& sender) { target->selected.push_back(sender.value()); });
    }
    // A finger along the stars (x in their coordinates), lifted at the last point.
    void stroke(const std::vector<double>& xs) {
        window->touchDown(1, {300 + xs.front(), 115});
        for (size_t i = 1; i < xs.size(); ++i) window->touchMove(1, {300 + xs[i], 115});
        window->touchUp(1, {300 + xs.back(), 115});
    }
    int fullStars() const {
        int full = 0;
        for (int number = 1; number <= NPUIStars::kStars; ++number) {
            full += stars->star(number).image()->image() == Image::imageNamed("fullstar.png");
        }
        return full;
    }

    std::shared_ptr<NPUIStars> stars = std::make_shared<NPUIStars>();
    std::shared_ptr<StarsTarget> target = std::make_shared<StarsTarget>();
};

// Where the finger is lifted decides the value; the stars shown are its
// whole part.
TEST_F(NPUIStarsTest, TheFingerSetsTheValueHeldWithinNoneToFive) {
    struct Case {
        std::vector<double> xs;
        double value;
        int shown;
    };
    const std::vector<Case> cases = {
        {{0}, 1.0, 1}, {{79}, 2.975, 2}, {{160}, 5.0, 5}, {{199}, 5.0, 5}, {{100, 20}, 1.5, 1},
    };
    for (const Case& c : cases) {
        target->selected.clear();
        stars->setValue(3.5);
        stroke(c.xs);
        EXPECT_DOUBLE_EQ(stars->value(), c.value) << c.xs.back();
        EXPECT_EQ(fullStars(), c.shown) << c.xs.back();
        ASSERT_FALSE(target->selected.empty());
        EXPECT_DOUBLE_EQ(target->selected.back(), c.value) << c.xs.back();
    }
}

// A finger that leaves the stars sends the rating they show and moves them
// no more until it comes back; lifted outside, it sends nothing more. So
// the stars shown are always the rating sent last.
TEST_F(NPUIStarsTest, TheStarsShownAreTheRatingSentWhenTheFingerLeaves) {
    struct Case {
        const char* what;
        std::vector<Point> path;  // in the stars' coordinates, lifted at the last point
        std::vector<double> sent;
    };
    const Case cases[] = {
        {"out below, along and lifted there", {{100, 15}, {100, 60}, {20, 60}}, {3.5}},
        {"off the left end", {{100, 15}, {20, 15}, {-300, 15}}, {1.5}},
        {"off the right end", {{100, 15}, {600, 15}}, {3.5}},
        {"out and back in", {{100, 15}, {100, 60}, {190, 60}, {20, 15}}, {3.5, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stars->setValue(0);
        target->selected.clear();
        window->touchDown(1, {300 + c.path.front().x, 100 + c.path.front().y});
        for (size_t i = 1; i < c.path.size(); ++i) window->touchMove(1, {300 + c.path[i].x, 100 + c.path[i].y});
        window->touchUp(1, {300 + c.path.back().x, 100 + c.path.back().y});
        EXPECT_EQ(target->selected, c.sent);
        EXPECT_DOUBLE_EQ(stars->value(), c.sent.back());
        EXPECT_EQ(fullStars(), int(c.sent.back()));
    }
}

// Within one star the value is not set again; the next star sets it.
TEST_F(NPUIStarsTest, DraggingWithinAStarSetsNoNewValue) {
    window->touchDown(1, {345, 115});
    EXPECT_DOUBLE_EQ(stars->value(), 2.125);
    int posted = Accessibility::layoutChangedCount();
    window->touchMove(1, {360, 115});
    EXPECT_DOUBLE_EQ(stars->value(), 2.125);
    EXPECT_EQ(Accessibility::layoutChangedCount(), posted);
    window->touchMove(1, {385, 115});
    EXPECT_DOUBLE_EQ(stars->value(), 3.125);
    window->touchUp(1, {385, 115});
}

// The dark images come with the next value; the element speaks the count.
TEST_F(NPUIStarsTest, InvertedStarsChangeAtTheNextValueAndSpeakTheirCount) {
    stars->setValue(1);
    stars->setInverted(true);
    EXPECT_EQ(stars->star(1).image()->image(), Image::imageNamed("fullstar.png"));
    EXPECT_EQ(stars->accessibilityValue(), "1 star.");
    stars->setValue(3.9);
    EXPECT_EQ(stars->star(3).image()->image(), Image::imageNamed("fullstar_db.png"));
    EXPECT_EQ(stars->star(4).image()->image(), Image::imageNamed("nostar_db.png"));
    EXPECT_EQ(stars->accessibilityValue(), "3 stars.");
    EXPECT_EQ(stars->accessibilityLabel(), "Rating -");
    stars->setValue(1e300);
    EXPECT_EQ(stars->star(5).image()->image(), Image::imageNamed("fullstar_db.png"));
}

// Shown, hidden and shown again within the fade: the first fade-out's end
// must not hide the stars that are meant to show.
TEST_F(NPUIStarsTest, ShowingAgainDuringTheExitFadeKeepsTheStars) {
    stars->setHidden(true);
    int alongside = 0;
    stars->setShownAnimated(true, [&] { ++alongside; });
    advance(0.3);
    stars->setShownAnimated(false, [&] { ++alongside; });
    advance(0.1);
    stars->setShownAnimated(true, [&] { ++alongside; });
    stars->setShownAnimated(true, [&] { ++alongside; });
    advance(0.5);
    EXPECT_FALSE(stars->isHidden());
    EXPECT_EQ(stars->alpha(), 1);
    EXPECT_EQ(alongside, 3);
    stars->setShownAnimated(false);
    advance(0.3);
    EXPECT_TRUE(stars->isHidden());
}

}  // namespace
}  // namespace hv
