#pragma once

#include <memory>

#include "Platform/Foundation/Error.h"
#include "Platform/Net/URLRequest.h"
#include "WebNavigationType.h"
#include "WebPolicyDecision.h"

namespace hv {

// What a page engine (the WebKit view or the headless stand-in) reports to
// the web view it draws for, on the main loop.
class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    virtual void decidePolicy(const URLRequest& request, WebNavigationType type,
                              std::shared_ptr<WebPolicyDecision> decision) = 0;
    virtual void didStart() = 0;
    virtual void didFinish() = 0;
    virtual void didFail(const Error& error) = 0;
    virtual void titleChanged() = 0;
    // The page pulled down beyond its top by dy points (wheel or touchpad
    // in the window); ended once the burst is over.
    virtual void pulled(double dy, bool ended) = 0;
};

}  // namespace hv
