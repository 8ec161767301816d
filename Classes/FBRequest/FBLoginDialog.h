#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/FBRequest/FBDialog.h"
#include "Classes/FBRequest/FBLoginDialogDelegate.h"

namespace hv {

// The OAuth 2 log-in dialog: the success redirect's "access_token" and
// "expires_in" go to the log-in delegate; a cancel, an empty token or a
// failed page end the log-in. Main thread only.
class FBLoginDialog : public FBDialog {
public:
    FBLoginDialog(std::string loginURL, Value loginParams, std::weak_ptr<FBLoginDialogDelegate> delegate);
    std::string className() const override { return "FBLoginDialog"; }

    // The expiry "expires_in" gives: that many seconds from now, never (the
    // distant future) for 0 and when it is absent, as the callback URL reads it.
    static std::optional<TimeInterval> expirationDateFrom(const std::optional<std::string>& expiresIn);

    // A failed page or an error the site's cancel redirect names: the
    // log-in delegate hears that the log-in failed (not cancelled).
    void dismissWithError(const Error& error, bool animated) override;

protected:
    void dialogDidSucceed(const std::string& url) override;
    void dialogDidCancel(const std::optional<std::string>& url) override;
    void webViewDidFailLoad(const Error& error) override;

private:
    std::weak_ptr<FBLoginDialogDelegate> loginDelegate_;
};

}  // namespace hv
