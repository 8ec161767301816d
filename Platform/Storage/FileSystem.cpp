#include "FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string_view>

#include "Platform/Foundation/Log.h"

namespace hv::FileSystem {

namespace {

constexpr mode_t kOwnerOnlyDirectoryMode = 0700;
// Temporary files are named "<target>.tmp-" and six of these characters.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::string_view kTemporaryNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTemporaryNameLength = 6;
constexpr int kTemporaryNameAttempts = 100;

std::mutex homeMutex;
std::string& overriddenHome() {
    static std::string home;
    return home;
}

std::mutex preparedHomesMutex;
std::set<std::string>& preparedHomes() {
    static std::set<std::string> homes;
    return homes;
}

std::mutex observerMutex;
std::function<void(const std::string&)>& temporaryFileObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $HOME, else the password database's home of the user.
std::string userHomeDirectory() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return "";
    return found->pw_dir;
}

// An XDG base directory: only an absolute path counts.
std::string xdgDirectory(const char* name) {
    std::string path = environment(name);
    return path.starts_with('/') ? path : "";
}

}  // namespace

std::string configuredHomeDirectory() {
    {
        std::lock_guard<std::mutex> lock(homeMutex);
        if (!overriddenHome().empty()) return overriddenHome();
    }
    std::string home = environment("HOVRA_HOME");
    if (!home.empty()) return home;
    std::string data = environment("XDG_DATA_HOME");
    if (!data.empty()) return joinPath(data, "hovra");
    std::string user = userHomeDirectory();
    return joinPath(user.empty() ? "/tmp" : user, ".local/share/hovra");
}

namespace {

std::string randomTemporaryName() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kTemporaryNameCharacters.size() - 1);
    std::string name(kTemporaryNameLength, ' ');
    for (char& c : name) c = kTemporaryNameCharacters[pick(generator)];
    return name;
}

bool isTemporaryFileName(std::string_view name) {
    size_t tail = kTemporaryMarker.size() + kTemporaryNameLength;
    if (name.size() <= tail) return false;
    std::string_view marker = name.substr(name.size() - tail, kTemporaryMarker.size());
    std::string_view random = name.substr(name.size() - kTemporaryNameLength);
    return marker == kTemporaryMarker && random.find_first_not_of(kTemporaryNameCharacters) == std::string_view::npos;
}

// What a writer killed between creating and renaming its file left behind;
// nothing else, and nothing in subdirectories, is touched.
void removeTemporaryFiles(const std::string& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        bool isFile = entry.symlink_status(error).type() == std::filesystem::file_type::regular;
        if (isFile && isTemporaryFileName(entry.path().filename().string())) unlink(entry.path().c_str());
    }
}

// A data directory that others could enter is closed to them; another
// user's, or a shared one kept open on purpose (sticky, as /tmp), is not ours
// to close.
void closeToOthers(const std::string& directory) {
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || (info.st_mode & 077) == 0) return;
    if ((info.st_mode & S_ISVTX) || info.st_uid != geteuid()) return;
    if (chmod(directory.c_str(), kOwnerOnlyDirectoryMode) == 0)
        HVLog("The data directory %s was open to other users; it is now its owner's alone.", directory.c_str());
}

// Once per path and run; the callers of homeDirectory() wait for it, so no
// write of this run is taken for a stale one.
void prepareHome(const std::string& home) {
    std::lock_guard<std::mutex> lock(preparedHomesMutex);
    if (preparedHomes().count(home) || !makeDirectories(home)) return;
    closeToOthers(home);
    removeTemporaryFiles(home);
    removeTemporaryFiles(joinPath(home, "Documents"));
    preparedHomes().insert(home);
}

// A new file of a name not yet used beside the target, with the mode from its
// creation on; -1 when none could be made.
int createTemporaryFileBeside(const std::string& path, mode_t mode, std::string& temporary) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary = path + std::string(kTemporaryMarker) + randomTemporaryName();
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t result = write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) return false;
        written += size_t(result);
    }
    return true;
}

void observeTemporaryFile(const std::string& temporary) {
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        observer = temporaryFileObserver();
    }
    if (observer) observer(temporary);
}

}  // namespace

std::string homeDirectory() {
    std::string home = configuredHomeDirectory();
    prepareHome(home);
    return home;
}

void setHomeDirectory(const std::string& path) {
    std::lock_guard<std::mutex> lock(homeMutex);
    overriddenHome() = path;
}

std::string documentsDirectory() {
    std::string path = joinPath(homeDirectory(), "Documents");
    return makeDirectories(path) ? path : "";
}

namespace {

// Whether someone other than the user (or root, who may do anything) could
// move or replace what the directory holds: it is another user's, or others
// may write to it and it is not sticky (in a sticky one such as /tmp, only
// an entry's owner may move it).
bool othersCanChange(const struct stat& info) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) return true;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
}

std::string resolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? resolved.get() : "";
}

// The first directory from / down to the resolved path that others could
// change; empty when there is none.
std::string firstChangeableByOthers(const std::string& resolved) {
    std::string step = "/";
    for (size_t end = 0;;) {
        struct stat info;
        if (stat(step.c_str(), &info) != 0 || othersCanChange(info)) return step;
        if (end >= resolved.size()) return "";
        end = std::min(resolved.find('/', end + 1), resolved.size());
        step = resolved.substr(0, end);
    }
}

std::mutex refusalsMutex;
std::set<std::string>& toldRefusals() {
    static std::set<std::string> told;
    return told;
}

void tellOnce(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(refusalsMutex);
        if (!toldRefusals().insert(line).second) return;
    }
    HVLog("%s", line.c_str());
}

// The place, made (owner only) where missing once the part of its path that
// exists is found safe, then checked; its resolved path, or empty (told
// once) when it is refused. Nothing is made in a directory others could change.
std::string privatePlace(const std::string& place) {
    std::string existing = place;
    struct stat info;
    while (lstat(existing.c_str(), &info) != 0 && existing.size() > 1) {
        size_t slash = existing.find_last_of('/');
        existing.resize(slash == std::string::npos || slash == 0 ? 1 : slash);
    }
    std::string resolved = resolvedPath(existing);
    std::string why;
    if (resolved.empty()) {
        why = "its directory cannot be reached";
    } else if (std::string changeable = firstChangeableByOthers(resolved); !changeable.empty()) {
        why = changeable + " can be changed by other users";
    } else if (!makeDirectories(place)) {
        why = "it cannot be made";
    } else {
        why = whyNotPrivate(place);
    }
    if (why.empty()) return resolvedPath(place);
    tellOnce("The temporary directory " + place + " is not used: " + why + ".");
    return "";
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string whyNotPrivate(const std::string& directory) {
    struct stat info;
    if (lstat(directory.c_str(), &info) != 0) return "it cannot be reached";
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "it is no directory";
    if (info.st_uid != geteuid()) return "it belongs to another user";
    if (info.st_mode & 077) return "other users may enter it";
    std::string resolved = resolvedPath(directory);
    if (resolved.empty()) return "it cannot be reached";
    std::string changeable = firstChangeableByOthers(resolved);
    if (!changeable.empty()) return changeable + " can be changed by other users";
    return "";
}

namespace {

// The runtime directory is the session's, made at login: it is never made here.
std::string chooseTemporaryDirectory() {
    if (std::string runtime = xdgDirectory("XDG_RUNTIME_DIR"); !runtime.empty() && isDirectory(runtime)) {
        if (std::string place = privatePlace(joinPath(runtime, "hovra")); !place.empty()) return place;
    }
    std::string cache = xdgDirectory("XDG_CACHE_HOME");
    std::string home = userHomeDirectory();
    if (cache.empty() && !home.empty()) cache = joinPath(home, ".cache");
    if (!cache.empty()) {
        if (std::string place = privatePlace(joinPath(cache, "hovra/tmp")); !place.empty()) return place;
    }
    tellOnce("No temporary directory of this user's own: covers are not kept on disk.");
    return "";
}

// The place chosen for the environment it was chosen in.
struct ChosenTemporaryDirectory {
    std::string environment;
    std::string path;
};

std::mutex temporaryMutex;
ChosenTemporaryDirectory& chosenTemporaryDirectory() {
    static ChosenTemporaryDirectory chosen;
    return chosen;
}

// No one but the user (and root) can change the path to a chosen place, so
// it stays the user's alone while it is there.
bool isStillThere(const std::string& place) {
    struct stat info;
    return lstat(place.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace

// Chosen once for an environment (every cover asks): chosen again when the
// environment changes or the place has gone.
std::string temporaryDirectory() {
    std::string environmentNow = environment("XDG_RUNTIME_DIR") + '\n' + environment("XDG_CACHE_HOME") + '\n' +
                                 environment("HOME");
    std::lock_guard<std::mutex> lock(temporaryMutex);
    ChosenTemporaryDirectory& chosen = chosenTemporaryDirectory();
    if (chosen.environment == environmentNow && !chosen.path.empty() && isStillThere(chosen.path)) return chosen.path;
    chosen = {environmentNow, chooseTemporaryDirectory()};
    return chosen.path;
}

std::string defaultsFilePath() { return joinPath(homeDirectory(), "defaults.plist"); }

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash != 0 && !makeDirectories(path.substr(0, slash))) return false;
    return mkdir(path.c_str(), kOwnerOnlyDirectoryMode) == 0 || errno == EEXIST;
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash != 0) makeDirectories(path.substr(0, slash));
    std::string temporary;
    int fd = createTemporaryFileBeside(path, mode, temporary);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) observeTemporaryFile(temporary);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void setTemporaryFileObserverForTesting(std::function<void(const std::string& temporaryPath)> observer) {
    std::lock_guard<std::mutex> lock(observerMutex);
    temporaryFileObserver() = std::move(observer);
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace hv::FileSystem
