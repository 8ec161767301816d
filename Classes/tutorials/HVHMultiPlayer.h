#pragma once

#include "HVHBase.h"

namespace hv {

// The tutorial of the players page: the edit mode, moving players by drag
// and drop onto another player or source, and selecting several to sync or
// switch. The players page shows it on first use. Whatever file it is
// given, it loads "HVHMultiPlayerPad"; inside the players popover's wrapper
// it sizes the popover.
class HVHMultiPlayer : public HVHBase {
public:
    static constexpr const char* kHelpKey = "MultiPlayerHelp1";

    HVHMultiPlayer();
    std::string helpKey() const override { return kHelpKey; }
    void viewDidLoad() override;
    static const TutorialScript& script();
};

}  // namespace hv
