/*
 * Exercises a handful of small view and device helpers by building them directly and reading back
 * their geometry, drawing and answers. Drawing is judged by rendering a view to an image and
 * looking at its pixels, while the alert is found and tapped on screen through a driver. The
 * device cases change the system version of the one shared device, so each puts the default back
 * for whatever runs next.
 */
#include "Classes/views/HVBranntButton.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/HVShowAlert.h"
#include "Classes/views/RoundedRectView.h"
#include "Classes/views/UIDeviceHovra.h"
#include "Classes/views/UIViewHovra.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

using SmallViewsTest = UITest;

// The requested radius of 30 is still reported, but drawing limits it to half the shorter side:
// for 40 by 20 that is 10.
TEST_F(SmallViewsTest, ARoundedRectKeepsItsRadiusWithinHalfItsSides) {
    auto view = std::make_shared<RoundedRectView>(Rect{0, 0, 40, 20});
    EXPECT_EQ(view->cornerRadius(), 30);
    EXPECT_EQ(view->drawnRadius(), 10);
    auto image = ViewRenderer::renderToImage(*view);
    // Outside the arc of radius 10 about (10, 10); inside it on the edge's middle.
    EXPECT_EQ(image->pixel(1, 2).alpha, 0);
    // The opposite corner mirrors the first: the pixel's middle (38.5, 17.5) lies about 11.3 from
    // the arc's centre (30, 10), beyond the radius of 10.
    EXPECT_EQ(image->pixel(38, 17).alpha, 0);
    expectColorNear(image->pixel(20, 10), RoundedRectView::defaultColor(), 0.02);
    expectColorNear(image->pixel(4, 10), RoundedRectView::defaultColor(), 0.02);
}

// The rendering made before the setters is the reference, so a change that shows only in the
// drawing fails as well as one the getters report.
TEST_F(SmallViewsTest, ARoundedRectsBackgroundCannotBeChanged) {
    auto view = std::make_shared<RoundedRectView>(Rect{0, 0, 40, 20});
    auto before = ViewRenderer::renderToImage(*view);
    view->setBackgroundColor(Color::rgb(1, 0, 0));
    view->setOpaque(true);
    EXPECT_TRUE(view->backgroundColor().isClear());
    EXPECT_FALSE(view->isOpaque());
    EXPECT_TRUE(ViewRenderer::renderToImage(*view)->samePixels(*before));
}

using ShowAlertTest = DrivenUITest;

TEST_F(ShowAlertTest, APlainAlertStaysOnScreenWithoutBeingHeldAndGoesWithItsButton) {
    // Held weakly on purpose: a shared pointer here would keep the alert alive and hide whether
    // the window does.
    std::weak_ptr<AlertView> shown = HVShowAlert("Tweet", "Your tweet is empty!", "OK");
    ASSERT_FALSE(shown.expired()) << "the window holds it";
    EXPECT_TRUE(shown.lock()->isVisible());
    EXPECT_EQ(shown.lock()->buttonTitles(), std::vector<std::string>{"OK"});
    EXPECT_NE(driver->findByText("Your tweet is empty!"), nullptr);
    ASSERT_TRUE(driver->tap(*driver->findByText("OK")));
    EXPECT_TRUE(shown.expired()) << "closed, nothing keeps it";
    EXPECT_EQ(driver->findByText("Tweet"), nullptr);
}

// Compared as text, "10.0" would sort before "4"; as numbers 10 beats 4. The first differing piece
// decides, so 3.1.3 is below 3.2 although it is longer, and with equal leading pieces 3.2 is below
// 3.2.1.
TEST(DeviceTest, VersionsCompareNumericallyPieceByPiece) {
    struct Case {
        const char* system;
        const char* minimum;
        bool expected;
    };
    const Case cases[] = {
        {"3.2", "3.2", true},  {"3.2.1", "3.2", true}, {"4.0", "3.2", true},
        {"3.1.3", "3.2", false}, {"10.0", "4", true},   {"3.2", "3.2.1", false},
    };
    Device& device = Device::currentDevice();
    for (const Case& c : cases) {
        device.setSystemVersion(c.system);
        EXPECT_EQ(isMinVersion(device, c.minimum), c.expected) << c.system << " >= " << c.minimum;
    }
    device.setSystemVersion(Device::kDefaultSystemVersion);
}

// The first call must see a version of at least 4, here the default, because its answer outlives
// the change to 3.2. The version comparison remembers nothing and follows the change.
TEST(DeviceTest, TheAnswerForSystemFourIsRememberedFromTheFirstCall) {
    Device& device = Device::currentDevice();
    EXPECT_TRUE(isIOS4(device));
    device.setSystemVersion("3.2");
    EXPECT_TRUE(isIOS4(device));
    EXPECT_FALSE(isMinVersion(device, "4"));
    device.setSystemVersion(Device::kDefaultSystemVersion);
}

// The visiting order is root, branch, deep, shallow. A search level by level would meet the
// shallow label first, so the nested one being returned proves the depth-first order.
TEST_F(SmallViewsTest, TheSubviewSearchIsDepthFirstAndCountsTheReceiver) {
    auto root = std::make_shared<View>();
    auto branch = std::make_shared<View>();
    auto deep = std::make_shared<Label>();
    auto shallow = std::make_shared<Label>();
    branch->addSubview(deep);
    root->addSubview(branch);
    root->addSubview(shallow);
    EXPECT_EQ(findSubviewOfClass<Label>(*root), deep.get());
    EXPECT_EQ(findSubviewOfClass<Label>(*shallow), shallow.get());
    EXPECT_EQ(findSubviewOfClass<View>(*root), root.get());
    EXPECT_EQ(findSubviewOfClass<Control>(*root), nullptr);
}

TEST_F(SmallViewsTest, AnImageControlsImageViewCoversItFromTheOrigin) {
    auto control = std::make_shared<HVImageControl>(Rect{10, 20, 100, 50});
    EXPECT_EQ(control->imageView().frame(), (Rect{0, 0, 100, 50}));
    control->setFrame({5, 5, 300, 200});
    EXPECT_EQ(control->imageView().frame(), (Rect{0, 0, 300, 200}));
    // Displaced by hand, the image view must be back over the whole control once an image is set.
    // The image is 2 by 2 pixels of four bytes, hence 16 bytes.
    control->imageView().setFrame({3, 3, 10, 10});
    control->setImage(std::make_shared<DrawableImage>(std::make_shared<Image>(2, 2, std::vector<uint8_t>(16, 255))));
    EXPECT_EQ(control->imageView().frame(), (Rect{0, 0, 300, 200}));
    control->setAutoresizingMask(FlexibleWidth);
    control->setContentMode(ContentMode::ScaleAspectFit);
    EXPECT_EQ(control->imageView().autoresizingMask(), unsigned(FlexibleWidth));
    EXPECT_EQ(control->imageView().contentMode(), ContentMode::ScaleAspectFit);
    EXPECT_EQ(control->contentMode(), ContentMode::ScaleAspectFit);
}

TEST_F(SmallViewsTest, TheNowPlayingButtonIsASmallLabelledImageButton) {
    auto button = HVBranntButton::createButton();
    EXPECT_EQ(button->frame(), (Rect{0, 0, 59, 32}));
    EXPECT_EQ(button->accessibilityLabel(), "Now Playing");
}

}  // namespace
}  // namespace hv
