/*
 * Adds a client id and a keyed digest to account parameters, and does nothing unless an e-mail or
 * a password is present.
 */
#include "NSMutableDictionaryMySB.h"

#include <string>

#include "NSDictionaryHovra.h"
#include "NSStringHovra.h"

namespace hv {

namespace {

// Shared with the service and never sent: it proves the request comes from
// this program.
constexpr const char* kSigningSecret = "e0dfa34393c3aa8610b75160771cb49ccbaced11";

// The value is taken as stringForKey reads it, so a password held as the number 1234 is signed as
// "password1234".
void appendField(std::string& text, const Value& params, const char* key) {
    Value value = stringForKey(params, key);
    if (!value) return;
    text += key;
    text += value.string();
}

}  // namespace

void addMySBSignature(Value& params) {
    if (!params.isDictionary()) return;
    if (!nonNullObjextForKey(params, "email") && !nonNullObjextForKey(params, "password")) return;
    params.setObject(kMySBClientId, "client_id");
    params.removeObjectForKey("sig");
    // The order of the pieces is part of the signature; a different order gives a different
    // digest.
    std::string text = std::string("client_id") + kMySBClientId;
    appendField(text, params, "email");
    appendField(text, params, "password");
    text += kSigningSecret;
    params.setObject(getSHA1Hash(text), "sig");
}

}  // namespace hv
