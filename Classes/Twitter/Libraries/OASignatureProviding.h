#pragma once

#include <string>
#include <string_view>

namespace hv {

// A signature method of OAuth 1.0: its name as the request carries it, and
// the signature of a text under a secret. Any thread.
class OASignatureProviding {
public:
    virtual ~OASignatureProviding() = default;
    virtual std::string name() const = 0;
    virtual std::string signClearText(std::string_view text, std::string_view secret) const = 0;
};

}  // namespace hv
