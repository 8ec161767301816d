/*
 * Passes requests for menu entries on to the object that install() put in the slot, and keeps the
 * list of entries whose icons are to be fetched again. With nothing installed, enter and takeOut
 * do nothing, while the marks work regardless.
 */
#include "OwnMenuEntries.h"

#include <algorithm>

#include "Platform/Foundation/HookSlot.h"

namespace hv {

namespace {

struct Entries {
    HookSlot<OwnMenuEntries*> installed;
    std::vector<std::string> invalidatedIcons;
};

Entries& entries() {
    static Entries* shared = new Entries;
    return *shared;
}

}  // namespace

void OwnMenuEntries::enter(int mask, const Value& original) {
    if (OwnMenuEntries* own = entries().installed.get()) own->enterEntries(mask, original);
}

void OwnMenuEntries::takeOut(int mask) {
    if (OwnMenuEntries* own = entries().installed.get()) own->removeEntries(mask);
}

Registration OwnMenuEntries::install(OwnMenuEntries* own) { return entries().installed.install(own); }

void OwnMenuEntries::invalidateIcon(const Value& key) {
    if (!key.isString()) return;
    auto& keys = entries().invalidatedIcons;
    if (std::find(keys.begin(), keys.end(), key.string()) == keys.end()) keys.push_back(key.string());
}

// The live list, not a copy: calling takeInvalidatedIcon while looping over it can invalidate the
// loop's iterators.
const std::vector<std::string>& OwnMenuEntries::invalidatedIcons() { return entries().invalidatedIcons; }

bool OwnMenuEntries::takeInvalidatedIcon(const std::string& key) { return std::erase(entries().invalidatedIcons, key) > 0; }

void OwnMenuEntries::resetForTesting() { entries() = Entries(); }

}  // namespace hv
