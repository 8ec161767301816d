/*
 * Keeps credentials in a property-list file, as an array with one dictionary per credential.
 * read() turns the file into credentials and write() turns them back, and both leave the file's
 * bytes in known_, which lets write() skip a file that would not change. An empty path turns both
 * into no-ops.
 */
#include "CredentialsFile.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"

namespace hv {

namespace {

Value entryFor(const StoredCredential& stored) {
    const URLProtectionSpace& space = stored.space;
    return Value::dictionary({
        {"host", space.host()},
        {"port", space.port()},
        {"protocol", space.protocol()},
        {"realm", space.realm()},
        {"method", URLProtectionSpace::methodName(space.authenticationMethod())},
        {"proxy", Value::boolean(space.isProxy())},
        {"user", stored.credential.user()},
        {"password", stored.credential.password()},
        {"default", Value::boolean(stored.isDefault)},
    });
}

// The keys must match those entryFor() writes. Persistence is not stored in the file: whatever is
// read from it is permanent.
StoredCredential credentialFrom(const Value& entry) {
    URLProtectionSpace space(entry["host"].stringValue(), entry["port"].intValue(), entry["protocol"].stringValue(),
                             entry["realm"].stringValue(), URLProtectionSpace::methodNamed(entry["method"].stringValue()),
                             entry["proxy"].boolValue());
    URLCredential credential(entry["user"].stringValue(), entry["password"].stringValue(),
                             URLCredential::Persistence::Permanent);
    return StoredCredential{space, credential, entry["default"].boolValue()};
}

std::vector<uint8_t> bytesOf(const std::vector<StoredCredential>& credentials) {
    Value entries = Value::array();
    for (const StoredCredential& stored : credentials) entries.addObject(entryFor(stored));
    return PropertyList::dataFromValue(entries, PropertyList::Format::XML);
}

}  // namespace

// Starts as the bytes of an empty list, so writing no credentials before anything was read makes
// no file.
CredentialsFile::CredentialsFile(std::string path) : path_(std::move(path)), known_(bytesOf({})) {}

std::vector<StoredCredential> CredentialsFile::read() {
    std::vector<StoredCredential> credentials;
    if (path_.empty()) return credentials;
    auto bytes = FileSystem::readFile(path_);
    if (!bytes) return credentials;
    // Set before the parse, so that write() compares with what the file really holds even when it
    // cannot be understood.
    known_ = *bytes;
    Value entries = PropertyList::valueFromData(*bytes);
    if (!entries.isArray()) {
        HVLog("credentials file %s is unreadable; starting without stored credentials", path_.c_str());
        return credentials;
    }
    // An entry of another type is skipped without losing the rest.
    for (const Value& entry : entries.items())
        if (entry.isDictionary()) credentials.push_back(credentialFrom(entry));
    return credentials;
}

void CredentialsFile::write(const std::vector<StoredCredential>& credentials) {
    if (path_.empty()) return;
    std::vector<uint8_t> bytes = bytesOf(credentials);
    // This compares bytes, so the same credentials in another order count as a change.
    if (bytes == known_) return;
    // Passwords are readable by their owner only, from the moment the file is made.
    if (!FileSystem::writeFileAtomically(path_, bytes, FileSystem::kOwnerOnlyFileMode)) {
        HVLog("cannot write the credentials file %s", path_.c_str());
        return;
    }
    // Reached only after a successful write: after a failure the old bytes stay, and the next call
    // with the same credentials tries again.
    known_ = std::move(bytes);
}

}  // namespace hv
