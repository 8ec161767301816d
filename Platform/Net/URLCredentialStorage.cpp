#include "URLCredentialStorage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SerialWorker.h"
#include "Platform/Net/CredentialsFile.h"
#include "Platform/Net/DesktopBusAddress.h"
#include "Platform/Net/SecretServiceKeyring.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

namespace {

using Persistence = URLCredential::Persistence;

bool isPermanent(const URLCredential& credential) { return credential.persistence() == Persistence::Permanent; }

bool sameStored(const std::optional<StoredCredential>& one, const std::optional<StoredCredential>& other) {
    if (!one || !other) return !one && !other;
    return one->space == other->space && one->credential == other->credential && one->isDefault == other->isDefault;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The keyring's work of every storage of the process, one piece at a time
// in the order given: a storage made after another changed a credential
// reads the keyring once that change has reached it, and no read meets a
// change of this program's half done. Never destroyed: what the keyring
// was last given may still be under way while the process exits.
SerialWorker& keyringWorker() {
    static auto* worker = new SerialWorker("keyring");
    return *worker;
}

}  // namespace

// The credentials and where each is kept, shared with the keyring's worker
// and the main loop's call once the keyring has answered.
class URLCredentialStorage::Keeper : public std::enable_shared_from_this<Keeper> {
public:
    explicit Keeper(std::string path) : file_(std::move(path)) {}
    // The keyring's work uses the keeper: it ends first.
    ~Keeper() { awaitErrands(Deadline::max()); }

    // Reads the file and asks the keyring, where there is a session bus.
    void start();

    std::map<std::string, URLCredential> credentialsFor(const URLProtectionSpace& space) const;
    std::optional<URLCredential> defaultFor(const URLProtectionSpace& space) const;
    void set(const URLCredential& credential, const URLProtectionSpace& space, bool asDefault);
    void remove(const URLCredential& credential, const URLProtectionSpace& space);
    void removeAll(const URLProtectionSpace& space);
    Registration whenReady(std::function<void()> ready);
    void finish(Deadline deadline);

private:
    enum class Keyring { Asking, Open, Closed };
    // Where a credential is kept: a session's in memory alone; a permanent
    // one in the file, in the keyring, or, until the keyring has taken it,
    // nowhere yet.
    enum class Place { Memory, File, Keyring, Pending };
    struct Kept {
        URLCredential credential;
        Place place;
    };
    struct Space {
        URLProtectionSpace space;
        std::map<std::string, Kept> byUser;
        std::string defaultUser;
    };

    // Under the mutex, from here to saveFile().
    Space& spaceFor(const URLProtectionSpace& space);
    // False for a credential that is not kept (persistence None).
    bool keep(const URLCredential& credential, const URLProtectionSpace& space);
    void keepFromStore(const StoredCredential& stored, Place place);
    // The keyring is to hold what this storage holds for the user in the space.
    void changedPermanent(const URLProtectionSpace& space, const std::string& user);
    std::optional<StoredCredential> permanentOf(const URLProtectionSpace& space, const std::string& user) const;
    Place placeFor(const URLCredential& credential) const;
    void openKeyring(const SecretServiceKeyring::Contents& contents, double milliseconds);
    // Keeps in the file what no keyring will take.
    void closeKeyring(const std::string& why);
    // Some permanent credential waits for the keyring to take it.
    bool somePending() const;
    void saveFile();

    // Gives the work to the keyring's worker, counted until it has run or
    // been dropped (at the program's end). Under the mutex.
    void giveKeyring(std::function<void()> work);
    // Whether all the work given has, by the deadline.
    bool awaitErrands(Deadline deadline);

    // The worker's.
    void askKeyring();
    void mirror(const URLProtectionSpace& space, const std::string& user);

    // The main thread's.
    void becomeReady();

    mutable std::mutex mutex_;
    CredentialsFile file_;
    std::map<std::string, Space> spaces_;
    Keyring keyring_ = Keyring::Closed;
    // The worker's alone.
    std::unique_ptr<SecretServiceKeyring> service_;
    std::atomic<bool> ready_ = false;
    // The main thread's.
    std::map<uint64_t, std::function<void()>> waiting_;
    uint64_t nextWaiter_ = 0;
    // The work given to the keyring's worker and not yet run or dropped.
    std::mutex errandsMutex_;
    std::condition_variable errandsEnded_;
    size_t errands_ = 0;
};

void URLCredentialStorage::Keeper::giveKeyring(std::function<void()> work) {
    {
        std::lock_guard lock(errandsMutex_);
        ++errands_;
    }
    // Counted off as the work goes, run or dropped unrun.
    struct Errand {
        explicit Errand(Keeper& keeper) : keeper(keeper) {}
        ~Errand() {
            std::lock_guard lock(keeper.errandsMutex_);
            if (--keeper.errands_ == 0) keeper.errandsEnded_.notify_all();
        }
        Errand(const Errand&) = delete;
        Errand& operator=(const Errand&) = delete;
        Keeper& keeper;
    };
    keyringWorker().add([errand = std::make_shared<Errand>(*this), work = std::move(work)] { work(); });
}

bool URLCredentialStorage::Keeper::awaitErrands(Deadline deadline) {
    std::unique_lock lock(errandsMutex_);
    return errandsEnded_.wait_until(lock, deadline, [this] { return errands_ == 0; });
}

void URLCredentialStorage::Keeper::start() {
    std::lock_guard lock(mutex_);
    for (const StoredCredential& stored : file_.read()) keepFromStore(stored, Place::File);
    if (!DesktopBusAddress::sessionIsKnown()) {
        closeKeyring("there is no session bus");
        ready_ = true;
        return;
    }
    keyring_ = Keyring::Asking;
    giveKeyring([this] { askKeyring(); });
}

URLCredentialStorage::Keeper::Space& URLCredentialStorage::Keeper::spaceFor(const URLProtectionSpace& space) {
    return spaces_.try_emplace(space.key(), Space{space, {}, ""}).first->second;
}

URLCredentialStorage::Keeper::Place URLCredentialStorage::Keeper::placeFor(const URLCredential& credential) const {
    if (!isPermanent(credential)) return Place::Memory;
    return keyring_ == Keyring::Closed ? Place::File : Place::Pending;
}

bool URLCredentialStorage::Keeper::keep(const URLCredential& credential, const URLProtectionSpace& space) {
    if (credential.persistence() == Persistence::None) return false;
    Space& record = spaceFor(space);
    auto previous = record.byUser.find(credential.user());
    if (previous != record.byUser.end() && previous->second.credential == credential) return true;
    bool wasPermanent = previous != record.byUser.end() && isPermanent(previous->second.credential);
    record.byUser.insert_or_assign(credential.user(), Kept{credential, placeFor(credential)});
    if (wasPermanent || isPermanent(credential)) changedPermanent(space, credential.user());
    return true;
}

// What this run holds already is newer than what a store kept.
void URLCredentialStorage::Keeper::keepFromStore(const StoredCredential& stored, Place place) {
    Space& record = spaceFor(stored.space);
    const std::string& user = stored.credential.user();
    if (!record.byUser.try_emplace(user, Kept{stored.credential, place}).second) return;
    if (stored.isDefault && record.defaultUser.empty()) record.defaultUser = user;
}

void URLCredentialStorage::Keeper::changedPermanent(const URLProtectionSpace& space, const std::string& user) {
    if (keyring_ == Keyring::Closed) return;
    giveKeyring([this, space, user] { mirror(space, user); });
}

std::optional<StoredCredential> URLCredentialStorage::Keeper::permanentOf(const URLProtectionSpace& space,
                                                                           const std::string& user) const {
    auto record = spaces_.find(space.key());
    if (record == spaces_.end()) return std::nullopt;
    auto kept = record->second.byUser.find(user);
    if (kept == record->second.byUser.end() || !isPermanent(kept->second.credential)) return std::nullopt;
    return StoredCredential{record->second.space, kept->second.credential, record->second.defaultUser == user};
}

void URLCredentialStorage::Keeper::saveFile() {
    std::vector<StoredCredential> inFile;
    for (const auto& [key, record] : spaces_)
        for (const auto& [user, kept] : record.byUser)
            if (kept.place == Place::File) inFile.push_back({record.space, kept.credential, user == record.defaultUser});
    file_.write(inFile);
}

void URLCredentialStorage::Keeper::openKeyring(const SecretServiceKeyring::Contents& contents, double milliseconds) {
    for (const StoredCredential& stored : contents.credentials) keepFromStore(stored, Place::Keyring);
    if (contents.someLocked) return closeKeyring("the keyring stays locked");
    keyring_ = Keyring::Open;
    HVLog("Credentials are kept in the desktop's keyring (%zu found in %.0f ms).", contents.credentials.size(),
          milliseconds);
    // The file's move in, each leaving the file once the keyring has it.
    for (const auto& [key, record] : spaces_)
        for (const auto& [user, kept] : record.byUser)
            if (kept.place == Place::File) changedPermanent(record.space, user);
}

void URLCredentialStorage::Keeper::closeKeyring(const std::string& why) {
    keyring_ = Keyring::Closed;
    for (auto& [key, record] : spaces_)
        for (auto& [user, kept] : record.byUser)
            if (kept.place == Place::Pending) kept.place = Place::File;
    saveFile();
    if (!file_.path().empty())
        HVLog("Credentials are kept in %s (mode 0600): %s.", file_.path().c_str(), why.c_str());
}

void URLCredentialStorage::Keeper::askKeyring() {
    auto asked = std::chrono::steady_clock::now();
    std::string problem;
    std::optional<SecretServiceKeyring::Contents> contents;
    service_ = SecretServiceKeyring::open(problem);
    if (service_) contents = service_->load(problem);
    {
        std::lock_guard lock(mutex_);
        if (!service_) {
            closeKeyring("the session bus has no Secret Service (" + problem + ")");
        } else if (!contents) {
            closeKeyring("the keyring did not answer (" + problem + ")");
        } else {
            openKeyring(*contents, millisecondsSince(asked));
        }
    }
    RunLoop::performOnMain(
        [weak = weak_from_this()] {
            if (auto keeper = weak.lock()) keeper->becomeReady();
        },
        false);
}

// Makes the keyring hold what this storage holds for the user in the space:
// the permanent credential, else none.
void URLCredentialStorage::Keeper::mirror(const URLProtectionSpace& space, const std::string& user) {
    std::optional<StoredCredential> wanted;
    {
        std::lock_guard lock(mutex_);
        if (keyring_ != Keyring::Open) return;
        wanted = permanentOf(space, user);
    }
    std::string problem;
    bool done = wanted ? service_->store(*wanted, problem) : service_->remove(space, user, problem);
    std::lock_guard lock(mutex_);
    if (!done) return closeKeyring("the keyring did not take them (" + problem + ")");
    if (!wanted || !sameStored(permanentOf(space, user), wanted)) return;
    spaces_.at(space.key()).byUser.at(user).place = Place::Keyring;
    saveFile();
}

void URLCredentialStorage::Keeper::becomeReady() {
    ready_ = true;
    // A call may give up the registration of one still waiting.
    while (!waiting_.empty()) {
        std::function<void()> ready = std::move(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        ready();
    }
}

// What the keyring has not taken by the deadline (it answers slowly, or
// its unlock prompt still waits) is kept in the file: the next start moves
// it into the keyring.
void URLCredentialStorage::Keeper::finish(Deadline deadline) {
    if (awaitErrands(deadline)) return;
    std::lock_guard lock(mutex_);
    if (somePending()) closeKeyring("the keyring had not taken them by the end");
}

bool URLCredentialStorage::Keeper::somePending() const {
    for (const auto& [key, record] : spaces_)
        for (const auto& [user, kept] : record.byUser)
            if (kept.place == Place::Pending) return true;
    return false;
}

Registration URLCredentialStorage::Keeper::whenReady(std::function<void()> ready) {
    if (ready_) {
        ready();
        return Registration();
    }
    uint64_t waiter = nextWaiter_++;
    waiting_.emplace(waiter, std::move(ready));
    return Registration(weak_from_this(), [this, waiter] { waiting_.erase(waiter); });
}

std::map<std::string, URLCredential> URLCredentialStorage::Keeper::credentialsFor(
    const URLProtectionSpace& space) const {
    std::lock_guard lock(mutex_);
    std::map<std::string, URLCredential> credentials;
    auto found = spaces_.find(space.key());
    if (found == spaces_.end()) return credentials;
    for (const auto& [user, kept] : found->second.byUser) credentials.emplace(user, kept.credential);
    return credentials;
}

std::optional<URLCredential> URLCredentialStorage::Keeper::defaultFor(const URLProtectionSpace& space) const {
    std::lock_guard lock(mutex_);
    auto found = spaces_.find(space.key());
    if (found == spaces_.end() || found->second.defaultUser.empty()) return std::nullopt;
    auto kept = found->second.byUser.find(found->second.defaultUser);
    if (kept == found->second.byUser.end()) return std::nullopt;
    return kept->second.credential;
}

void URLCredentialStorage::Keeper::set(const URLCredential& credential, const URLProtectionSpace& space,
                                       bool asDefault) {
    std::lock_guard lock(mutex_);
    if (!keep(credential, space)) return;
    Space& record = spaces_.at(space.key());
    if (asDefault && record.defaultUser != credential.user()) {
        // The default is told by both credentials' keyring items.
        std::string previous = std::exchange(record.defaultUser, credential.user());
        if (permanentOf(space, previous)) changedPermanent(space, previous);
        if (isPermanent(credential)) changedPermanent(space, credential.user());
    }
    saveFile();
}

void URLCredentialStorage::Keeper::remove(const URLCredential& credential, const URLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    auto found = spaces_.find(space.key());
    if (found == spaces_.end()) return;
    Space& record = found->second;
    auto stored = record.byUser.find(credential.user());
    if (stored == record.byUser.end()) return;
    bool wasPermanent = isPermanent(stored->second.credential);
    record.byUser.erase(stored);
    if (record.defaultUser == credential.user()) record.defaultUser.clear();
    if (wasPermanent) changedPermanent(space, credential.user());
    if (record.byUser.empty()) spaces_.erase(found);
    saveFile();
}

void URLCredentialStorage::Keeper::removeAll(const URLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    auto found = spaces_.find(space.key());
    if (found == spaces_.end()) return;
    for (const auto& [user, kept] : found->second.byUser)
        if (isPermanent(kept.credential)) changedPermanent(space, user);
    spaces_.erase(found);
    saveFile();
}

URLCredentialStorage& URLCredentialStorage::shared() {
    // Never destroyed: what the keyring was last given may still be under
    // way while the process exits.
    static auto* storage = new URLCredentialStorage(FileSystem::joinPath(FileSystem::homeDirectory(), "Credentials.plist"));
    return *storage;
}

URLCredentialStorage::URLCredentialStorage(std::string path) : keeper_(std::make_shared<Keeper>(std::move(path))) {
    keeper_->start();
}

URLCredentialStorage::~URLCredentialStorage() = default;

std::map<std::string, URLCredential> URLCredentialStorage::credentialsForProtectionSpace(
    const URLProtectionSpace& space) const {
    return keeper_->credentialsFor(space);
}

void URLCredentialStorage::setCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    keeper_->set(credential, space, false);
}

void URLCredentialStorage::setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    keeper_->set(credential, space, true);
}

void URLCredentialStorage::removeCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    keeper_->remove(credential, space);
}

void URLCredentialStorage::removeAllCredentials(const URLProtectionSpace& space) {
    keeper_->removeAll(space);
}

std::optional<URLCredential> URLCredentialStorage::defaultCredentialForProtectionSpace(
    const URLProtectionSpace& space) const {
    return keeper_->defaultFor(space);
}

Registration URLCredentialStorage::whenReady(std::function<void()> ready) {
    return keeper_->whenReady(std::move(ready));
}

void URLCredentialStorage::finish(Deadline deadline) { keeper_->finish(deadline); }

}  // namespace hv
