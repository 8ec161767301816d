#pragma once

#include "Classes/Twitter/TwitterStorageProtocol.h"

namespace hv {

// Keeps the Twitter log-in in the application state: the access-token
// text under "authData", the auto-log-in flag under "autoLogin", each
// written through to disk at once. Main thread only.
class LocalTwitterStorageDelegate : public TwitterStorageProtocol {
public:
    static constexpr const char* kAccessTokenKey = "authData";
    static constexpr const char* kAutoLoginKey = "autoLogin";

    void storeAccessToken(const std::string& token) override;
    std::optional<std::string> retrieveAccessToken() override;
    void storeAutoLogin(bool autoLogin) override;
    bool retrieveAutoLogin() override;
};

}  // namespace hv
