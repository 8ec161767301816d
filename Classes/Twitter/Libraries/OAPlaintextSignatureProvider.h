#pragma once

#include "Classes/Twitter/Libraries/OASignatureProviding.h"

namespace hv {

// "PLAINTEXT": the signature is the secret itself, for services reached only
// over TLS.
class OAPlaintextSignatureProvider final : public OASignatureProviding {
public:
    std::string name() const override { return "PLAINTEXT"; }
    std::string signClearText(std::string_view text, std::string_view secret) const override;
};

}  // namespace hv
