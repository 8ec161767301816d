#pragma once

#include <optional>
#include <string>

namespace hv {

// Where the Twitter manager keeps the log-in between runs: the text of the
// access-token reply and whether to log in silently at the next start. The
// manager stores nothing itself. Main thread only.
class TwitterStorageProtocol {
public:
    virtual ~TwitterStorageProtocol() = default;
    // The empty text clears what is stored.
    virtual void storeAccessToken(const std::string& token) = 0;
    // The text stored last; none when nothing is.
    virtual std::optional<std::string> retrieveAccessToken() = 0;
    virtual void storeAutoLogin(bool autoLogin) = 0;
    // False when nothing usable is stored.
    virtual bool retrieveAutoLogin() = 0;
};

}  // namespace hv
