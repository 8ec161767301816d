#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

using ViewTest = UITest;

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
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 200});
        EXPECT_EQ(child->frame(), c.expected) << c.mask;
    }
}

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
    outer->setBounds({0, 20, 200, 200});
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{60, -10}));
}

TEST_F(ViewTest, TheHierarchyKeepsOrderAndTellsOfRemovals) {
    struct Parent : View {
        std::vector<View*> removed;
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
    a->addSubview(b);
    EXPECT_EQ(parent->removed, (std::vector<View*>{b.get()}));
    EXPECT_EQ(parent->viewWithTag(7), b.get());
    a->removeFromSuperview();
    EXPECT_EQ(parent->removed.back(), a.get());
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c}));
}

}  // namespace
}  // namespace hv
