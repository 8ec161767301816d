/*
 * Checks views by exact results: the text of a tree dump, frames after a resize, converted points,
 * the order of subviews and the number of layouts. Where a test needs the window, the tree is
 * attached to the one the fixture makes afresh, and layoutIfNeeded() on that window runs the
 * pending layouts. Expected frames and points are worked out by hand from the geometry set up just
 * before them, so changing a starting rectangle means deriving them again.
 */
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

using ViewTest = UITest;

// The expected text pins several rules at once: quotes in a text are escaped, an accessibility
// label stands in for the button's title, and alpha and tag appear where they were set. The
// button's own title label is centred: (80 - 23) / 2 = 28.5 and (40 - 17) / 2 = 11.5, so these
// numbers depend on the measured size of "OK".
TEST_F(ViewTest, TheTreeDumpIsStableIndentedTextWithHiddenSubtreesFolded) {
    auto panel = std::make_shared<View>(Rect{10, 20, 300, 200});
    panel->setTag(-4709);
    auto title = std::make_shared<Label>(Rect{0, 0, 300, 20.5});
    title->setText("Error \"42\"");
    title->setAlpha(0.5);
    auto button = std::make_shared<Button>(Rect{10, 30, 80, 40});
    button->setTitle("OK", StateNormal);
    button->setAccessibilityLabel("Close");
    auto hidden = std::make_shared<View>(Rect{0, 100, 10, 10});
    // This label must not appear in the dump: the hidden view gets its line, its subtree none.
    hidden->addSubview(std::make_shared<Label>());
    hidden->setHidden(true);
    panel->addSubview(title);
    panel->addSubview(button);
    panel->addSubview(hidden);
    window->addSubview(panel);
    window->layoutIfNeeded();
    EXPECT_EQ(dumpTree(*window),
              "Window (0 0 1024 768)\n"
              "  View tag=-4709 (10 20 300 200)\n"
              "    Label \"Error \\\"42\\\"\" (0 0 300 20.5) alpha=0.5\n"
              "    Button \"Close\" (10 30 80 40)\n"
              "      Label \"OK\" (28.5 11.5 23 17)\n"
              "    View (0 100 10 10) hidden\n");
}

// The parent grows by 100 points each way, and the mask says which parts of the child's layout
// take them up. With only the left margin flexible, x goes from 10 to 110; with both side margins,
// 10 points each, they take 50 apiece and x becomes 60. An axis without a flexible part keeps its
// origin and size.
TEST_F(ViewTest, FlexibleViewsFollowTheirSuperviewsSize) {
    struct Case {
        unsigned mask;
        Rect expected;
    };
    const Case cases[] = {
        {AutoresizingNone, {10, 10, 80, 45}},
        {FlexibleWidth, {10, 10, 180, 45}},
        {FlexibleLeftMargin, {110, 10, 80, 45}},
        {FlexibleLeftMargin | FlexibleRightMargin, {60, 10, 80, 45}},
        // The height and the bottom margin (45 each) share the 100 points.
        {FlexibleWidth | FlexibleHeight | FlexibleBottomMargin, {10, 10, 180, 95}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
        auto child = std::make_shared<View>(Rect{10, 10, 80, 45});
        child->setAutoresizingMask(c.mask);
        // The child has to be inside before the parent is resized, as it is the change of the
        // parent's size that moves it.
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 200});
        EXPECT_EQ(child->frame(), c.expected) << c.mask;
    }
}

// The scale works about the centre of the inner view, (60, 60) in the outer one, so its 100 x 100
// become 200 x 200 from (-40, -40). Adding the outer origin (100, 50) puts the inner corner at
// (60, 10) in the window. Backwards, (160, 110) is that centre, hence (50, 50) in the inner view's
// own untransformed coordinates.
TEST_F(ViewTest, PointsConvertThroughFramesBoundsAndTransforms) {
    auto outer = std::make_shared<View>(Rect{100, 50, 200, 200});
    auto inner = std::make_shared<View>(Rect{10, 10, 100, 100});
    inner->setTransform(AffineTransform::scale(2, 2));
    outer->addSubview(inner);
    window->addSubview(outer);
    EXPECT_EQ(inner->frame(), (Rect{-40, -40, 200, 200}));
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{60, 10}));
    EXPECT_EQ(inner->convertPointFrom({160, 110}, nullptr), (Point{50, 50}));
    EXPECT_EQ(inner->convertRectTo({0, 0, 10, 10}, outer.get()), (Rect{-40, -40, 20, 20}));
    EXPECT_EQ(window->hitTest({160, 110}), inner.get());
    EXPECT_EQ(window->hitTest({61, 11}), window.get());  // outside the superview's bounds
    // Moving the bounds' origin down by 20 scrolls the content up by as much: the corner goes from
    // y 10 to -10 while the outer frame stays.
    outer->setBounds({0, 20, 200, 200});
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{60, -10}));
}

// A failed comparison prints the geometry as it is written in code, not
// as bytes, with every digit of a near miss.
TEST_F(ViewTest, GeometryPrintsAsWrittenInCode) {
    EXPECT_EQ(testing::PrintToString(Rect{10, 20, 300, 44.5}), "Rect{10, 20, 300, 44.5}");
    // The sum is not exactly 0.3 as a double, so a shortened printout would hide the difference.
    EXPECT_EQ(testing::PrintToString(Point{0.1 + 0.2, -3}), "Point{0.30000000000000004, -3}");
    EXPECT_EQ(testing::PrintToString(Size{320, 0}), "Size{320, 0}");
    EXPECT_EQ(testing::PrintToString(EdgeInsets{1, 2, 3, 4}), "EdgeInsets{1, 2, 3, 4}");
}

// Subviews are ordered from back to front, so index 0 is the rearmost and the last one is in
// front.
TEST_F(ViewTest, TheHierarchyKeepsOrderAndTellsOfRemovals) {
    struct Parent : View {
        std::vector<View*> removed;
        // Keeps plain pointers, which stay valid because the test's own shared pointers hold the
        // views.
        void willRemoveSubview(View* view) override { removed.push_back(view); }
    };
    auto parent = std::make_shared<Parent>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    b->setTag(7);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(parent->subviews().back(), c);
    EXPECT_EQ(parent->viewWithTag(7), b.get());
    // Adding b to another view takes it out of its old parent, which is told. The list holding b
    // alone also shows that the earlier reordering was not reported as a removal. The tag is still
    // found afterwards, since the search goes down into a.
    a->addSubview(b);
    EXPECT_EQ(parent->removed, (std::vector<View*>{b.get()}));
    EXPECT_EQ(parent->viewWithTag(7), b.get());
    a->removeFromSuperview();
    EXPECT_EQ(parent->removed.back(), a.get());
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c}));
}

// A view with many subviews finds those a repaint meets through an index;
// it answers exactly what a walk through all of them would, also after
// subviews move (a row's overhanging subview too), change order or go.
TEST_F(ViewTest, AListFindsTheSubviewsARectangleMeetsAsAWalkThroughAllWould) {
    struct Case {
        const char* what;
        std::function<Rect(int)> frameOf;
    };
    const Case cases[] = {
        {"rows", [](int i) { return Rect{0, i * 44.0, 600, 44}; }},
        {"columns", [](int i) { return Rect{i * 80.0, 0, 80, 600}; }},
        {"overlapping grid", [](int i) { return Rect{(i % 8) * 70.0, (i / 8) * 50.0, 90, 70}; }},
        {"rows over a background",
         [](int i) { return i == 0 ? Rect{0, 0, 600, 4400} : Rect{0, i * 44.0, 600, 44}; }},
    };
    // The probes range from a single point-sized square to one that covers all the subviews, with
    // some lying off to the side or before the origin, where few or none are met.
    const Rect probes[] = {{0, 0, 600, 768}, {0, 1000, 600, 300}, {100, 130, 1, 1},   {-50, -50, 20, 20},
                           {2000, 2000, 10, 10}, {2990, 2990, 20, 20}, {300, 2000, 500, 10}, {0, 0, 1e4, 1e4}};
    for (const Case& c : cases) {
        auto list = std::make_shared<View>(Rect{0, 0, 600, 768});
        for (int i = 0; i < 100; ++i) list->addSubview(std::make_shared<View>(c.frameOf(i)));
        auto overhang = std::make_shared<View>(Rect{2000, 2000, 10, 10});
        // The overhanging view lies far outside its parent, so the parent's drawn extent is much
        // larger than its frame, and a search by frames alone would miss it.
        list->subviews()[50]->addSubview(overhang);
        auto check = [&](const char* when) {
            for (const Rect& probe : probes) {
                std::vector<std::shared_ptr<View>> walked;
                for (auto& sub : list->subviews()) {
                    if (sub->drawnExtentInSuperview().intersects(probe)) walked.push_back(sub);
                }
                // Comparing whole vectors checks the order as well as the members: the answer must
                // come in subview order, from back to front.
                EXPECT_EQ(list->subviewsMeeting(probe), walked) << c.what << ", " << when;
            }
        };
        // Asking before the changes matters: whatever the list has worked out by now must be
        // brought up to date for the second check.
        check("as built");
        // All three are picked before anything changes, as reordering and removal shift the
        // indexes.
        auto moved = list->subviews()[3], raised = list->subviews()[10], removed = list->subviews()[20];
        moved->setFrame({250, 1100, 50, 50});
        // This changes the extent of the list's subview without any call on that subview or on the
        // list.
        overhang->setCenter({3000, 3000});
        list->bringSubviewToFront(raised.get());
        removed->removeFromSuperview();
        check("after changes");
    }
}

// A pass must reach a view whose ancestors need no layout themselves, and a request made during
// the pass must survive it.
TEST_F(ViewTest, ALayoutRequestDeepInTheTreeIsMetEvenWhenALayoutAsksAgain) {
    struct Counted : View {
        int laidOut = 0;
        std::function<void()> during;
        void layoutSubviews() override {
            ++laidOut;
            if (during) during();
        }
    };
    auto branch = std::make_shared<View>(), middle = std::make_shared<View>();
    auto first = std::make_shared<Counted>(), deep = std::make_shared<Counted>();
    branch->addSubview(first);
    branch->addSubview(middle);
    middle->addSubview(deep);
    window->addSubview(branch);
    window->layoutIfNeeded();
    EXPECT_EQ(first->laidOut, 1);
    EXPECT_EQ(deep->laidOut, 1);

    // By the time deep is laid out the pass has gone by first, its earlier sibling branch. The new
    // request therefore leaves the count at 1 in this pass and raises it to 2 in the next. That
    // next pass does not lay out deep, so the callback does not run again and the tree settles.
    deep->during = [&] { first->setNeedsLayout(); };
    deep->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(first->laidOut, 1);
    EXPECT_EQ(deep->laidOut, 2);
    window->layoutIfNeeded();
    EXPECT_EQ(first->laidOut, 2);
    window->layoutIfNeeded();
    EXPECT_EQ(first->laidOut, 2);
    EXPECT_EQ(deep->laidOut, 2);
}

}  // namespace
}  // namespace hv
