#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/Error.h"

namespace hv {

class FBDialog;

// What a Facebook dialog tells about its end. Every call is optional: the
// defaults do nothing, and a link the person taps opens outside unless
// refused.
class FBDialogDelegate {
public:
    virtual ~FBDialogDelegate() = default;
    virtual void dialogDidComplete(FBDialog&) {}
    virtual void dialogCompleteWithUrl(const std::string& /*url*/) {}
    // No address when the person closed the dialog.
    virtual void dialogDidNotCompleteWithUrl(const std::optional<std::string>& /*url*/) {}
    virtual void dialogDidNotComplete(FBDialog&) {}
    virtual void dialogDidFailWithError(FBDialog&, const Error&) {}
    virtual bool dialogShouldOpenURLInExternalBrowser(FBDialog&, const std::string& /*url*/) { return true; }
};

}  // namespace hv
