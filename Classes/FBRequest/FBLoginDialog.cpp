/*
 * Turns the base dialog's endings into log-in results by overriding the methods its redirect and
 * failure handling calls. The base gets no delegate of its own from the constructor; the results
 * go to loginDelegate_, and the isDismissed() tests keep a finished dialog from reporting again.
 */
#include "Classes/FBRequest/FBLoginDialog.h"

#include <cstdlib>

#include "Platform/Net/URLError.h"

namespace hv {

FBLoginDialog::FBLoginDialog(std::string loginURL, Value loginParams, std::weak_ptr<FBLoginDialogDelegate> delegate)
    : FBDialog(std::move(loginURL), std::move(loginParams), {}), loginDelegate_(std::move(delegate)) {}

std::optional<TimeInterval> FBLoginDialog::expirationDateFrom(const std::optional<std::string>& expiresIn) {
    if (!expiresIn) return kFacebookDistantFuture;
    // "3600" gives the present time plus 3600 seconds. Text without a leading number reads as 0
    // and so takes the distant future below.
    long long seconds = std::strtoll(expiresIn->c_str(), nullptr, 10);
    if (seconds == 0) return kFacebookDistantFuture;
    return Clock::shared().date() + double(seconds);
}

void FBLoginDialog::dialogDidSucceed(const std::string& url) {
    if (isDismissed()) return;
    auto token = getStringFromUrl(url, "access_token=");
    auto expiry = expirationDateFrom(getStringFromUrl(url, "expires_in="));
    // A success redirect without a usable token is reported like a cancel, with true.
    if (!token || token->empty()) {
        dismissWithSuccess(false, true);
        if (auto delegate = loginDelegate_.lock()) delegate->fbDialogNotLogin(true);
        return;
    }
    if (auto delegate = loginDelegate_.lock()) delegate->fbDialogLogin(*token, expiry);
    dismissWithSuccess(true, true);
}

void FBLoginDialog::dialogDidCancel(const std::optional<std::string>&) {
    if (isDismissed()) return;
    dismissWithSuccess(false, true);
    if (auto delegate = loginDelegate_.lock()) delegate->fbDialogNotLogin(true);
}

void FBLoginDialog::webViewDidFailLoad(const Error& error) {
    // A load that was merely cancelled leaves the dialog open, so the log-in can go on.
    bool stopped = error.domain() == URLError::Domain && error.code() == URLError::Cancelled;
    if (stopped) return;
    FBDialog::webViewDidFailLoad(error);
}

void FBLoginDialog::dismissWithError(const Error& error, bool animated) {
    if (isDismissed()) return;
    FBDialog::dismissWithError(error, animated);
    if (auto delegate = loginDelegate_.lock()) delegate->fbDialogNotLogin(false);
}

}  // namespace hv
