#pragma once

#include <string>

#include "Platform/Net/URL.h"

namespace hv {

// How the browser rewrites addresses before it shows them. Any thread.
class WebAddressRules {
public:
    static constexpr const char* kSoundCloudHost = "soundcloud.com";
    static constexpr const char* kSoundCloudMobileHost = "m.soundcloud.com";

    // SoundCloud's desktop pages as the same path on its mobile site (its
    // desktop pages do not run in the page); other addresses unchanged.
    static URL mobileSoundCloud(const URL& address);
    // Typed text as an address text: "http://" in front of text without a
    // scheme, "http:" in front of one beginning "//".
    static std::string withScheme(const std::string& text);
    // Whether the address is a page of the site's host ("http(s)://host/...").
    static bool isPageOfHost(const URL& address, const std::string& host);
    // Whether the address is a file: link to one of the program's own
    // resources (its help pages), symbolic links and ".." resolved first.
    static bool isOwnResource(const URL& address);
};

}  // namespace hv
