#pragma once

#include <string>

namespace hv {

// The program's registration with the service it signs requests for. Any
// thread: it does not change once made.
class OAConsumer {
public:
    OAConsumer(std::string key, std::string secret);

    const std::string& key() const { return key_; }
    const std::string& secret() const { return secret_; }
    // Both are needed to sign anything the service will accept.
    bool isUsable() const { return !key_.empty() && !secret_.empty(); }

private:
    std::string key_;
    std::string secret_;
};

}  // namespace hv
