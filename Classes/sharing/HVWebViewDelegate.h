#pragma once

#include "Platform/UI/SearchBarDelegate.h"
#include "Platform/UI/WebViewDelegate.h"

namespace hv {

// The page that owns an HVWebView: it decides the view's loads, hears its
// URL bar and reloads when the page is pulled down far enough.
class HVWebViewDelegate : public WebViewDelegate, public SearchBarDelegate {
public:
    virtual void refresh() = 0;
};

}  // namespace hv
