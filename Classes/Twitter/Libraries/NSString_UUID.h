#pragma once

#include <string>

namespace hv {

// A new random UUID as the platform writes it: 36 characters, 8-4-4-4-12
// upper-case hex digits with hyphens (nonces, connection identifiers). Any thread.
std::string stringWithNewUUID();

}  // namespace hv
