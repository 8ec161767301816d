/*
 * Runs the check of one link for a page, puts a record's check error over the top screen as a
 * banner and switches the network indicator. Nothing is kept here between calls: the caller owns
 * the checker, and a banner already showing is recognised by its tag.
 */
#include "LinkCheckServices.h"

#include "Classes/views/HVError.h"
#include "Platform/Foundation/Error.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SharedApplication.h"

namespace hv {

std::shared_ptr<LinkChecker> LinkCheckServices::checkSingleLink(const URL& link, const std::optional<URL>& parent,
                                                                LinkChecker::Completion done) {
    auto checker = std::make_shared<LinkChecker>(link.absoluteString(), parent ? parent->absoluteString() : "");
    // The answer can come inside this call, before the caller holds the returned checker.
    checker->checkWithSynchronousRules(std::move(done));
    return checker;
}

void LinkCheckServices::handleLinkCheckerError(const LinkData& record, NavigationController& navigation) {
    const auto& stack = navigation.viewControllers();
    if (stack.empty()) return;
    View& top = stack.back()->view();
    // An error that arrives while a banner shows is dropped, neither queued nor stacked on it.
    if (top.viewWithTag(kErrorBannerTag)) return;
    std::string error = record.checkError() ? record.checkError()->localizedDescription() : std::string();
    auto banner = HVError::initWithErrorString("[LINK CHECKER]: Error " + error + "\nwhile checking link" +
                                               record.contentUrl());
    banner->view().setTag(kErrorBannerTag);
    banner->showIn(top);
}

void LinkCheckServices::startNetworkActivity() {
    SharedApplication::shared().setNetworkActivityIndicatorVisible(true);
}

void LinkCheckServices::stopNetworkActivity() {
    SharedApplication::shared().setNetworkActivityIndicatorVisible(false);
}

}  // namespace hv
