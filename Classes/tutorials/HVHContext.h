#pragma once

#include "HVHBase.h"

namespace hv {

// The tutorial of context menus: a finger held on a row for a second opens
// the row's menu. The list screens show it on first use.
class HVHContext : public HVHBase {
public:
    static constexpr const char* kHelpKey = "ContextmenuHelp";

    HVHContext();
    std::string helpKey() const override { return kHelpKey; }
    static const TutorialScript& script();
};

}  // namespace hv
