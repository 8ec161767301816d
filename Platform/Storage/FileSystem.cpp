#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace hv::FileSystem {

namespace {

std::mutex homeMutex;
std::string& overriddenHome() {
    static std::string home;
    return home;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string homeDirectory() {
    {
        std::lock_guard<std::mutex> lock(homeMutex);
        if (!overriddenHome().empty()) return overriddenHome();
    }
    std::string home = environment("HOVRA_HOME");
    if (!home.empty()) return home;
    std::string data = environment("XDG_DATA_HOME");
    if (!data.empty()) return joinPath(data, "hovra");
    std::string user = environment("HOME");
    return joinPath(user.empty() ? "/tmp" : user, ".local/share/hovra");
}

void setHomeDirectory(const std::string& path) {
    std::lock_guard<std::mutex> lock(homeMutex);
    overriddenHome() = path;
}

std::string documentsDirectory() {
    std::string path = joinPath(homeDirectory(), "Documents");
    return makeDirectories(path) ? path : "";
}

std::string temporaryDirectory() {
    std::string path = environment("TMPDIR");
    return path.empty() ? "/tmp" : path;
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
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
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

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash != 0) makeDirectories(path.substr(0, slash));
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t result = write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        written += size_t(result);
    }
    bool ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    fchmodat(AT_FDCWD, temporary.c_str(), 0644, 0);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace hv::FileSystem
