#pragma once

#include <memory>

#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

// The navigation container of a page in the paged now-playing layout: it
// answers the page members for its root, and within the page a pushed
// screen comes first for going back and home. Each change of its top
// screen posts "HovraMainMenuButtonChanged" (object: the container), so the
// now-playing screen relabels its back button. Its navigation bar is
// hidden. Main thread only.
class MPRootView : public NavigationController, public HVNowPlayingPage {
public:
    explicit MPRootView(std::shared_ptr<ViewController> root);

    ViewController* rootViewController() const { return root_; }

    // The root's answers; a root that is no page answers "".
    std::string pageName() const override;
    std::string pageTitle() const override;
    std::optional<std::string> universalPageTitle() const override;
    // Edit mode exactly as the root answers it.
    bool answersToggleEdit() const override;
    void doToggleEdit() override;
    std::optional<std::string> getEditLabel() const override;
    // A pushed screen can always go back (a pop); at the root the root
    // decides, and a root that does not answer cannot.
    std::optional<bool> canGoBack() const override;
    // A pushed screen pops, always animated; at the root the root's answer.
    std::optional<bool> goBackAnimated(bool animated) override;
    // A pushed screen pops to the root as asked; at the root the root's answer.
    std::optional<bool> goHomeAnimated(bool animated) override;

    // Leaving, the container returns to its root.
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

private:
    HVNowPlayingPage* rootPage() const;
    bool isPushed() const { return viewControllers().size() > 1; }

    ViewController* root_;
};

}  // namespace hv
