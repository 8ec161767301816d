#pragma once

#include "Classes/Twitter/Libraries/OASignatureProviding.h"

namespace hv {

// "HMAC-SHA1": the digest of the text's UTF-8 bytes under the secret's, in
// Base64 (always 28 characters). The method every signed request uses.
class OAHMAC_SHA1SignatureProvider final : public OASignatureProviding {
public:
    std::string name() const override { return "HMAC-SHA1"; }
    std::string signClearText(std::string_view text, std::string_view secret) const override;
};

}  // namespace hv
