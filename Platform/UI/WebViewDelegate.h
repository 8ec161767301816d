#pragma once

#include <memory>

#include "Platform/Foundation/Error.h"
#include "Platform/Net/URLRequest.h"
#include "WebNavigationType.h"
#include "WebPolicyDecision.h"

namespace hv {

class WebView;

// What a web view asks and tells about its loads, on the main loop. Every
// call has a default: without a delegate every load starts.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Whether the request may load: answer through the decision, now or
    // later (keep it meanwhile). By default the load starts.
    virtual void shouldStartLoad(WebView& webView, const URLRequest& request, WebNavigationType type,
                                 const std::shared_ptr<WebPolicyDecision>& decision);
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    // A load stopped by stopLoading fails in URLError::Domain with
    // URLError::Cancelled (-999); a page whose frame load was taken over
    // ("frame load interrupted") with code 102 in WebKitErrorDomain.
    virtual void didFailLoad(WebView&, const Error&) {}
};

}  // namespace hv
