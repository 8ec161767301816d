#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// The program's client id at the online account service.
inline constexpr const char* kMySBClientId = "5c1e9a07d3b2f48e61a0c7d95b3e2f14a8c60d7b";

// Signs the query parameters of an account request: a dictionary carrying a
// non-null "email" or "password" gets "client_id" and "sig", the SHA-1 (hex)
// of "client_id", the client id, "email" and the e-mail text, "password" and
// the password text (each pair only when it is there) and the shared secret,
// run together. Other parameters take no part; anything else is left alone.
// Any thread.
void addMySBSignature(Value& params);

}  // namespace hv
