/*
 * Signs with the secret as the HMAC key, which hmacSha1 takes first, the reverse of
 * signClearText's own order.
 */
#include "Classes/Twitter/Libraries/OAHMAC_SHA1SignatureProvider.h"

#include "Platform/Foundation/Crypto.h"

namespace hv {

std::string OAHMAC_SHA1SignatureProvider::signClearText(std::string_view text, std::string_view secret) const {
    auto digest = Crypto::hmacSha1(secret, text);
    return Crypto::base64Encode(digest.data(), digest.size());
}

}  // namespace hv
