#pragma once

#include <memory>

#include "Classes/links/LinkData.h"

namespace hv {

// Receives the verdict of a queued link check, on the main thread, with the
// record the check was given.
class LinkCheckerCallback {
public:
    virtual ~LinkCheckerCallback() = default;
    virtual void getLinkCheckResult(const std::shared_ptr<LinkData>& result) = 0;
};

}  // namespace hv
