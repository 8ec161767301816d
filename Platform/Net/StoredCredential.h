#pragma once

#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"

namespace hv {

// A permanent credential as the credentials file and the desktop's keyring
// keep it: with its protection space, and whether it is the space's default.
struct StoredCredential {
    URLProtectionSpace space;
    URLCredential credential;
    bool isDefault = false;
};

}  // namespace hv
