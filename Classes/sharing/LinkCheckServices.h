#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Net/URL.h"

namespace hv {

class LinkData;
class NavigationController;

// The link services the browser shares with the social services' manager:
// the single-link check of a clicked link, the link-error banner over a page
// and the network-activity indicator. Main thread only.
class LinkCheckServices {
public:
    using CheckDone = std::function<void(const std::shared_ptr<LinkData>& record)>;

    // Checks one link found on the page at parent (none: not found on a
    // page) as the checker's synchronous check does: no cache read, ended
    // after the checker's limit. The answer comes on the main loop, which
    // keeps turning meanwhile, so a caller holds its decision until then.
    static void checkSingleLink(const URL& link, const std::optional<URL>& parent, CheckDone done);

    // Shows the record's check error as a banner tagged kErrorBannerTag over
    // the navigation controller's top screen, unless one already shows there.
    static void handleLinkCheckerError(const LinkData& record, NavigationController& navigation);
    static constexpr int kErrorBannerTag = -4709;

    static void startNetworkActivity();
    static void stopNetworkActivity();
};

}  // namespace hv
