#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"

namespace hv {

// A fresh landscape screen on a manual clock, with a window to put views in.
class UITest : public testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock);
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The editing ends, as the keyboard is the process's and would stay
        // shown into the next test; then transitions still under way end
        // while the test's objects exist: their completions would otherwise
        // reach the next test.
        window->endEditing(true);
        advance(1.0);
        window.reset();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        Clock::install(nullptr);
    }
    // Advances the clock in steps, turning the main loop after each.
    void advance(TimeInterval seconds, TimeInterval step = 0.05) {
        for (TimeInterval passed = 0; passed < seconds - 1e-9; passed += step) {
            clock->advance(std::min(step, seconds - passed));
            RunLoop::main().drain();
        }
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window;
};

// The same with a driver that lets time pass on the test's clock.
class DrivenUITest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    void TearDown() override {
        driver.reset();
        UITest::TearDown();
    }
    std::unique_ptr<ViewDriver> driver;
};

// The screen as the root of a navigation controller that fills the
// window, shown and laid out.
inline std::shared_ptr<NavigationController> showInNavigation(Window& window, std::shared_ptr<ViewController> screen) {
    auto navigation = std::make_shared<NavigationController>(std::move(screen));
    navigation->view().setFrame(window.bounds());
    navigation->viewWillAppear(false);
    window.addSubview(navigation->viewPointer());
    navigation->viewDidAppear(false);
    window.layoutIfNeeded();
    return navigation;
}

// A picture of one colour.
inline std::shared_ptr<DrawableImage> solidImage(uint8_t r, uint8_t g, uint8_t b, int width = 10, int height = 10) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    return std::make_shared<DrawableImage>(std::make_shared<Image>(width, height, std::move(rgba)));
}

// Colours read back from pixels match to within one step of 8 bits (and a
// little for rounding of premultiplied values).
inline void expectColorNear(const Color& actual, const Color& expected, double tolerance = 2.5 / 255) {
    EXPECT_NEAR(actual.red, expected.red, tolerance) << actual.description();
    EXPECT_NEAR(actual.green, expected.green, tolerance) << actual.description();
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << actual.description();
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance) << actual.description();
}

// How many pixels of the rectangle of the rendering (all of it by default)
// the test finds.
template <class Test>
int countPixels(const CairoSurface& surface, Test test, Rect area = {}) {
    if (area.width() <= 0) area = {0, 0, double(surface.width()), double(surface.height())};
    int found = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) found += test(surface.pixel(x, y)) ? 1 : 0;
    return found;
}

}  // namespace hv
