#include "URLCredentialStorage.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"

namespace hv {

namespace {

using Persistence = URLCredential::Persistence;

bool isPermanent(const URLCredential& credential) { return credential.persistence() == Persistence::Permanent; }

// One file entry per permanent credential: the space, the credential and
// whether it is the space's default.
Value entryFor(const URLProtectionSpace& space, const URLCredential& credential, bool isDefault) {
    return Value::dictionary({
        {"host", space.host()},
        {"port", space.port()},
        {"protocol", space.protocol()},
        {"realm", space.realm()},
        {"method", URLProtectionSpace::methodName(space.authenticationMethod())},
        {"proxy", Value::boolean(space.isProxy())},
        {"user", credential.user()},
        {"password", credential.password()},
        {"default", Value::boolean(isDefault)},
    });
}

}  // namespace

URLCredentialStorage& URLCredentialStorage::shared() {
    static URLCredentialStorage storage(FileSystem::joinPath(FileSystem::homeDirectory(), "Credentials.plist"));
    return storage;
}

URLCredentialStorage::URLCredentialStorage(std::string path) : path_(std::move(path)) {}

void URLCredentialStorage::loadIfNeeded() const {
    if (loaded_) return;
    loaded_ = true;
    if (path_.empty()) return;
    auto bytes = FileSystem::readFile(path_);
    if (!bytes) return;
    Value entries = PropertyList::valueFromData(*bytes);
    if (!entries.isArray()) {
        HVLog("credentials file %s is unreadable; starting without stored credentials", path_.c_str());
        return;
    }
    for (const Value& entry : entries.items()) {
        if (!entry.isDictionary()) continue;
        URLProtectionSpace space(entry["host"].stringValue(), entry["port"].intValue(), entry["protocol"].stringValue(),
                                 entry["realm"].stringValue(),
                                 URLProtectionSpace::methodNamed(entry["method"].stringValue()),
                                 entry["proxy"].boolValue());
        URLCredential credential(entry["user"].stringValue(), entry["password"].stringValue(), Persistence::Permanent);
        auto& record = spaces_.try_emplace(space.key(), Space{space, {}, ""}).first->second;
        record.byUser.insert_or_assign(credential.user(), credential);
        if (entry["default"].boolValue()) record.defaultUser = credential.user();
    }
}

void URLCredentialStorage::save() const {
    if (path_.empty()) return;
    Value entries = Value::array();
    for (const auto& [key, record] : spaces_)
        for (const auto& [user, credential] : record.byUser)
            if (isPermanent(credential))
                entries.addObject(entryFor(record.space, credential, user == record.defaultUser));
    std::vector<uint8_t> bytes = PropertyList::dataFromValue(entries, PropertyList::Format::XML);
    // Passwords are readable by their owner only, from the moment the file is made.
    if (!FileSystem::writeFileAtomically(path_, bytes, FileSystem::kOwnerOnlyFileMode))
        HVLog("cannot write the credentials file %s", path_.c_str());
}

std::map<std::string, URLCredential> URLCredentialStorage::credentialsForProtectionSpace(
    const URLProtectionSpace& space) const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadIfNeeded();
    auto found = spaces_.find(space.key());
    if (found == spaces_.end()) return {};
    return found->second.byUser;
}

bool URLCredentialStorage::store(const URLCredential& credential, const URLProtectionSpace& space) {
    if (credential.persistence() == Persistence::None) return false;
    auto& record = spaces_.try_emplace(space.key(), Space{space, {}, ""}).first->second;
    auto previous = record.byUser.find(credential.user());
    bool wasPermanent = previous != record.byUser.end() && isPermanent(previous->second);
    record.byUser.insert_or_assign(credential.user(), credential);
    return wasPermanent || isPermanent(credential);
}

void URLCredentialStorage::setCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadIfNeeded();
    if (store(credential, space)) save();
}

void URLCredentialStorage::setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadIfNeeded();
    bool fileChanged = store(credential, space);
    if (credential.persistence() == Persistence::None) return;
    auto& record = spaces_.at(space.key());
    if (record.defaultUser != credential.user()) {
        fileChanged = fileChanged || isPermanent(credential);
        record.defaultUser = credential.user();
    }
    if (fileChanged) save();
}

void URLCredentialStorage::removeCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadIfNeeded();
    auto found = spaces_.find(space.key());
    if (found == spaces_.end()) return;
    auto& record = found->second;
    auto stored = record.byUser.find(credential.user());
    if (stored == record.byUser.end()) return;
    bool wasPermanent = isPermanent(stored->second);
    record.byUser.erase(stored);
    if (record.defaultUser == credential.user()) record.defaultUser.clear();
    if (record.byUser.empty()) spaces_.erase(found);
    if (wasPermanent) save();
}

void URLCredentialStorage::removeAllCredentials(const URLProtectionSpace& space) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadIfNeeded();
    auto found = spaces_.find(space.key());
    if (found == spaces_.end()) return;
    bool hadPermanent = false;
    for (const auto& [user, credential] : found->second.byUser) hadPermanent = hadPermanent || isPermanent(credential);
    spaces_.erase(found);
    if (hadPermanent) save();
}

std::optional<URLCredential> URLCredentialStorage::defaultCredentialForProtectionSpace(
    const URLProtectionSpace& space) const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadIfNeeded();
    auto found = spaces_.find(space.key());
    if (found == spaces_.end() || found->second.defaultUser.empty()) return std::nullopt;
    auto credential = found->second.byUser.find(found->second.defaultUser);
    if (credential == found->second.byUser.end()) return std::nullopt;
    return credential->second;
}

}  // namespace hv
