/*
 * Describes the machine from two sources, the os-release text and uname(). current() gathers both
 * once and hands them to fromOsRelease(), which parses the text into a map and picks names and
 * fallbacks from its arguments alone, without asking the system.
 */
#include "Platform/Foundation/HostSystem.h"

#include <sys/utsname.h>

#include <fstream>
#include <iterator>
#include <map>

#include "Platform/Foundation/TextScan.h"

namespace hv {

namespace {

// A value as the shell would read it: quotes taken off, and inside double
// quotes a backslash keeps the character after it.
std::string osReleaseValue(std::string_view raw) {
    // Quotes come off only as a matching pair; a single quote character alone stays as it is. The
    // size check comes first, since front() needs a character and size() - 2 would wrap around for
    // a shorter value.
    if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') || raw.back() != raw.front())
        return std::string(raw);
    char quote = raw.front();
    std::string_view inner = raw.substr(1, raw.size() - 2);
    if (quote == '\'') return std::string(inner);
    std::string value;
    for (size_t at = 0; at < inner.size(); ++at) {
        // A backslash that ends the text has nothing after it to keep, so it stays in the value
        // itself.
        if (inner[at] == '\\' && at + 1 < inner.size()) ++at;
        value += inner[at];
    }
    return value;
}

std::map<std::string, std::string, std::less<>> osReleaseFields(std::string_view text) {
    std::map<std::string, std::string, std::less<>> fields;
    for (const std::string& line : componentsSeparatedBy(text, "\n")) {
        std::string_view entry = trimmedWhitespace(line);
        size_t equals = entry.find('=');
        if (entry.empty() || entry.front() == '#' || equals == std::string_view::npos) continue;
        // Splitting at the first '=' leaves later ones in the value: A=b=c gives A the value b=c.
        // A key given twice keeps its last value, as in a shell.
        fields[std::string(entry.substr(0, equals))] = osReleaseValue(entry.substr(equals + 1));
    }
    return fields;
}

std::string firstPresent(const std::map<std::string, std::string, std::less<>>& fields,
                         std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        auto found = fields.find(key);
        // An empty value counts as absent, so an empty VERSION still lets VERSION_ID answer.
        if (found != fields.end() && !found->second.empty()) return found->second;
    }
    return {};
}

// Where the systems keep it: the first of these that exists.
std::string readOsRelease() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (file) return std::string(std::istreambuf_iterator<char>(file), {});
    }
    return {};
}

HostSystem readHostSystem() {
    utsname system{};
    // When uname fails, os-release alone describes the host, and a missing NAME then becomes
    // "unknown".
    if (uname(&system) != 0) return HostSystem::fromOsRelease(readOsRelease(), "", "", "");
    return HostSystem::fromOsRelease(readOsRelease(), system.sysname, system.release, system.machine);
}

}  // namespace

const HostSystem& HostSystem::current() {
    // Never deleted, so the reference stays good for threads still running while the process ends.
    static const HostSystem* host = new HostSystem(readHostSystem());
    return *host;
}

HostSystem HostSystem::fromOsRelease(std::string_view osRelease, const std::string& kernelName,
                                     const std::string& kernelRelease, std::string machine) {
    auto fields = osReleaseFields(osRelease);
    HostSystem host;
    host.name = firstPresent(fields, {"NAME"});
    if (host.name.empty()) host.name = kernelName.empty() ? "unknown" : kernelName;
    host.version = firstPresent(fields, {"VERSION", "VERSION_ID"});
    host.kernel = kernelName;
    if (!kernelRelease.empty()) host.kernel += (host.kernel.empty() ? "" : " ") + kernelRelease;
    host.machine = std::move(machine);
    return host;
}

std::string HostSystem::model() const { return machine.empty() ? name : name + " (" + machine + ")"; }

std::string HostSystem::systemVersion() const {
    // At least one of the two is empty here, so joining them needs no comma.
    if (version.empty() || kernel.empty()) return version + kernel;
    return version + ", " + kernel;
}

}  // namespace hv
