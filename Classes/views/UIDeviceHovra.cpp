/*
 * Answers whether a device's system version reaches a minimum, by splitting both version strings
 * at the dots and comparing the numbers in order.
 */
#include "UIDeviceHovra.h"

#include <charconv>
#include <vector>

#include "Platform/UI/Device.h"

namespace hv {

namespace {

std::vector<long> versionParts(std::string_view version) {
    std::vector<long> parts;
    while (!version.empty()) {
        size_t dot = version.find('.');
        std::string_view piece = version.substr(0, dot);
        long number = 0;
        // A piece that does not start with a number leaves the 0 in place, and "4b1" reads as 4.
        std::from_chars(piece.data(), piece.data() + piece.size(), number);
        parts.push_back(number);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts;
}

// Piece by piece; when one runs out first with all equal, it is the earlier.
bool atLeast(std::string_view version, std::string_view minimum) {
    std::vector<long> have = versionParts(version), want = versionParts(minimum);
    for (size_t i = 0; i < have.size() && i < want.size(); ++i) {
        if (have[i] != want[i]) return have[i] > want[i];
    }
    // "4.0" is at least "4", but "4" is not at least "4.0".
    return have.size() >= want.size();
}

}  // namespace

bool isIOS4(const Device& device) {
    // The first device asked about settles the answer for later calls, whichever device they pass.
    static const bool answer = atLeast(device.systemVersion(), "4");
    return answer;
}

bool isMinVersion(const Device& device, std::string_view version) { return atLeast(device.systemVersion(), version); }

}  // namespace hv
