/*
 * Decides how an address is written before it is loaded and what kind of address it is. The host
 * rules compare the address's text, while the resource rule compares resolved paths on the file
 * system. No state is kept between calls.
 */
#include "WebAddressRules.h"

#include <filesystem>

#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Storage/Bundle.h"

namespace hv {

namespace {

// A text shorter than the prefix compares as different, so its length needs no check first.
bool webAddressStartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The desktop host after "http://" or "https://" somewhere in the text.
bool namesDesktopSoundCloud(const std::string& text) {
    for (const char* scheme : {"http://", "https://"}) {
        if (text.find(std::string(scheme) + WebAddressRules::kSoundCloudHost) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

URL WebAddressRules::mobileSoundCloud(const URL& address) {
    const std::string& text = address.absoluteString();
    if (!namesDesktopSoundCloud(text)) return address;
    // The slashes belong to the match, so the mobile host is not found by it and a rewritten
    // address stays as it is.
    const std::string separator = std::string("//") + kSoundCloudHost;
    size_t first = text.find(separator);
    // Only an address naming the host once is rewritten.
    if (text.find(separator, first + separator.size()) != std::string::npos) return address;
    // Everything around the host is kept: //soundcloud.com/a?b=1 becomes //m.soundcloud.com/a?b=1.
    std::string mobile = text.substr(0, first) + "//" + kSoundCloudMobileHost + text.substr(first + separator.size());
    return URL::create(mobile).value_or(address);
}

std::string WebAddressRules::withScheme(const std::string& text) {
    std::string lower = lowercased(text);
    if (webAddressStartsWith(lower, "http://") || webAddressStartsWith(lower, "https://")) return text;
    if (webAddressStartsWith(text, "//")) return "http:" + text;
    return "http://" + text;
}

bool WebAddressRules::isPageOfHost(const URL& address, const std::string& host) {
    const std::string& text = address.absoluteString();
    for (const char* scheme : {"http://", "https://"}) {
        // The closing slash is part of the match, so a longer host that merely begins with this
        // one does not count.
        if (webAddressStartsWith(text, std::string(scheme) + host + "/")) return true;
    }
    return false;
}

bool WebAddressRules::isOwnResource(const URL& address) {
    if (address.scheme() != "file") return false;
    std::error_code failed;
    std::filesystem::path resources = std::filesystem::canonical(Bundle::resourceDirectory(), failed);
    if (failed) return false;
    // Escapes are decoded before ".." is resolved. Unlike canonical(), this form also accepts a
    // file that does not exist.
    std::filesystem::path file = std::filesystem::weakly_canonical(percentDecoded(address.path()), failed);
    if (failed) return false;
    std::filesystem::path inside = file.lexically_relative(resources);
    // With resources in /r, /r/help/a.html gives "help/a.html" and passes; /x gives "../x" and /r
    // itself gives ".", and both are refused.
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

}  // namespace hv
