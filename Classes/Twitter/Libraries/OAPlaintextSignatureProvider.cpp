/*
 * Returns the secret unchanged; the text has no part in it.
 */
#include "Classes/Twitter/Libraries/OAPlaintextSignatureProvider.h"

namespace hv {

std::string OAPlaintextSignatureProvider::signClearText(std::string_view, std::string_view secret) const {
    return std::string(secret);
}

}  // namespace hv
