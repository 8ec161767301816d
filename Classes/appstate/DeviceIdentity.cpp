/*
 * Supplies the device identifier, the MAC address and the launch orientation from one shared
 * Identity, which caches what was read from the user defaults. A MAC given for the run outranks
 * one reported through setMAC, which replaces the stored one; kNoMAC is the last resort.
 * resetForTesting empties the cache but not the user defaults, so the same device identifier comes
 * back.
 */
#include "DeviceIdentity.h"

#include <algorithm>

#include "AppState.h"
#include "HovraVersion.h"
#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/TextCase.h"

namespace hv {

namespace {

constexpr const char* kMACKey = "MAC";
constexpr const char* kNoMAC = "00:00:00:00:00:00";
// The device identifier is made once and kept here, so it stays the same from run to run.
constexpr const char* kDeviceIdentifierKey = "HovraDeviceIdentifier";

struct Identity {
    std::string uuid;
    std::string mac;
    bool macGiven = false;
    bool launchedInPortrait = false;
};

Identity& identity() {
    static Identity* shared = new Identity;
    return *shared;
}

}  // namespace

std::string DeviceIdentity::UUID() {
    std::string& uuid = identity().uuid;
    if (!uuid.empty()) return uuid;
    Value stored = AppState::get(kDeviceIdentifierKey);
    std::string identifier = stored.isString() && !stored.str().empty() ? stored.string() : std::string();
    if (identifier.empty()) {
        identifier = Crypto::makeUUID();
        // Written to disk at once, so a run that ends abruptly does not leave the next one to make
        // a different identifier.
        AppState::add(identifier, kDeviceIdentifierKey, true);
    }
    // Only the returned form loses its dashes, the stored one keeps them: a 36-character UUID
    // comes back with 32.
    identifier.erase(std::remove(identifier.begin(), identifier.end(), '-'), identifier.end());
    uuid = identifier;
    return uuid;
}

std::string DeviceIdentity::MAC() {
    std::string& mac = identity().mac;
    if (mac.empty()) {
        Value stored = AppState::get(kMACKey);
        // kNoMAC is cached but not stored, and a later setMAC still replaces it.
        mac = stored.isString() && !stored.str().empty() ? lowercased(stored.string()) : kNoMAC;
    }
    return mac;
}

void DeviceIdentity::setMAC(const std::string& mac) {
    // While a given MAC is in force, reported addresses are neither used nor stored.
    if (mac.empty() || identity().macGiven) return;
    identity().mac = lowercased(mac);
    AppState::add(identity().mac, kMACKey);
}

// Not stored: a later run without it goes back to what the connections find.
void DeviceIdentity::setGivenMAC(const std::string& mac) {
    // An empty text ends the override: the cache is emptied too, so the next MAC call reads the
    // stored address again.
    identity().macGiven = !mac.empty();
    identity().mac = lowercased(mac);
}

std::string DeviceIdentity::bundleVersion() { return kHovraVersion; }

// Every release of this platform multitasks.
bool DeviceIdentity::doesMultitask() { return true; }

void DeviceIdentity::setFinishedLaunchingInPortrait() { identity().launchedInPortrait = true; }

bool DeviceIdentity::didFinishLaunchingInPortrait() { return identity().launchedInPortrait; }

void DeviceIdentity::resetForTesting() { identity() = Identity(); }

}  // namespace hv
