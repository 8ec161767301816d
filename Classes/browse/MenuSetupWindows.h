#pragma once

#include "Classes/server/HVSqueezeNetwork.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

// Shows the account service's set-up window as a modal menu screen over
// the tab container, in a navigation controller of the window's bar tint.
// Main thread only.
class MenuSetupWindows : public HVSqueezeNetwork::SetupWindowPresenter {
public:
    // Installs the one instance; the registration takes it away again.
    [[nodiscard]] static Registration installShared();

    bool presentsModalScreen() const override;
    void presentModally(const HVSqueezeNetwork::SetupWindow& window) override;
};

}  // namespace hv
