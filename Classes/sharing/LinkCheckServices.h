#pragma once

#include <memory>
#include <optional>

#include "Classes/links/LinkChecker.h"
#include "Platform/Net/URL.h"

namespace hv {

class LinkData;
class NavigationController;

// The link services the browser shares with the social services' manager:
// the single-link check of a clicked link, the link-error banner over a page
// and the network-activity indicator. Main thread only.
class LinkCheckServices {
public:
    static constexpr int kErrorBannerTag = -4709;

    // Checks one link found on the page at parent (none: not found on a
    // page) by the synchronous check's rules: no cache read, ended after
    // the checker's 12.0 s limit. The answer comes on the main loop, which
    // keeps turning meanwhile, so a caller holds its decision until then;
    // it holds the checker too: dropping it cancels the check unanswered.
    [[nodiscard]] static std::shared_ptr<LinkChecker> checkSingleLink(const URL& link, const std::optional<URL>& parent,
                                                                      LinkChecker::Completion done);

    // Shows the record's check error as a banner tagged kErrorBannerTag over
    // the navigation controller's top screen, unless one already shows there.
    static void handleLinkCheckerError(const LinkData& record, NavigationController& navigation);

    static void startNetworkActivity();
    static void stopNetworkActivity();
};

}  // namespace hv
