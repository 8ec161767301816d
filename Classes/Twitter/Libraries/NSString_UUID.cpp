/*
 * Passes on the platform's UUID, a new one per call.
 */
#include "Classes/Twitter/Libraries/NSString_UUID.h"

#include "Platform/Foundation/Crypto.h"

namespace hv {

std::string stringWithNewUUID() { return Crypto::makeUUID(); }

}  // namespace hv
