/*
 * Builds two banner views in code and registers their builders by name with InterfaceFile. A
 * builder makes the view tree, connects the owner's outlets to it and returns the root view. Both
 * start from the same banner and label helpers, so size, font and text colour stay alike.
 */
#include "ShellInterfaceFiles.h"

#include "Classes/views/HovraColors.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ProgressView.h"

namespace hv {

namespace {

constexpr double kBannerWidth = 784;
constexpr double kBannerHeight = 44;

// Connects the "view" outlet itself, so the builders connect only the outlets for what they add.
std::shared_ptr<View> bannerView(const Color& background, InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{0, 0, kBannerWidth, kBannerHeight});
    view->setBackgroundColor(background);
    view->setAutoresizesSubviews(true);
    owner.connectOutlet("view", view);
    return view;
}

std::shared_ptr<Label> bannerLabel(const Rect& frame) {
    auto label = std::make_shared<Label>(frame);
    label->setTextColor(Color::whiteColor());
    label->setFont(Font::boldSystemFontOfSize(14));
    label->setAutoresizingMask(FlexibleWidth);
    return label;
}

// A text, a progress bar under it and a close button on the right.
std::shared_ptr<View> cacheProgressOverlay(InterfaceFileOwner& owner) {
    auto view = bannerView(HovraColors::deepBlue(0.9), owner);
    // The label and the bar end at 12 + 712 = 724, which leaves 14 before the button at 738.
    auto label = bannerLabel({12, 4, 712, 18});
    auto progress = std::make_shared<ProgressView>(Rect{12, 27, 712, 9});
    progress->setAutoresizingMask(FlexibleWidth);
    auto close = std::make_shared<Button>(Rect{738, 4, 36, 36});
    close->setTitle("\u2715", StateNormal);
    close->setAccessibilityLabel("Close");
    // The left margin takes up a change of width, so the button keeps its 10 from the right edge
    // (784 - 738 - 36).
    close->setAutoresizingMask(FlexibleLeftMargin);
    // An owner with no such action still gets the button, but a tap then calls nothing.
    if (auto action = owner.actionNamed("dismissMe")) close->addTarget(&owner, action, TouchUpInside);
    view->addSubview(label);
    view->addSubview(progress);
    view->addSubview(close);
    owner.connectOutlet("label", label);
    owner.connectOutlet("progress", progress);
    return view;
}

// One text of up to two lines, centred.
std::shared_ptr<View> errorBanner(InterfaceFileOwner& owner) {
    auto view = bannerView(Color::rgb(0.6, 0.1, 0.1, 0.9), owner);
    auto label = bannerLabel({12, 0, kBannerWidth - 24, kBannerHeight});
    label->setNumberOfLines(2);
    label->setTextAlignment(TextAlignment::Center);
    view->addSubview(label);
    owner.connectOutlet("label", label);
    return view;
}

}  // namespace

void ShellInterfaceFiles::registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    InterfaceFile::registerBuilder("CacheProgressOverlay", cacheProgressOverlay);
    InterfaceFile::registerBuilder("Error", errorBanner);
}

}  // namespace hv
