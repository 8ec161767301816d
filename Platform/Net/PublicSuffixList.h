#pragma once

#include <string>

namespace hv {

// The public suffixes ("com", "co.uk", "blogspot.com"): the domains under
// which anyone may register a name, so no site may set a cookie for all of
// them. libpsl's list: the system's newest copy where one is installed,
// else the one built into the library. Any thread.
class PublicSuffixList {
public:
    // domain in lower case, without a leading "."; a name the list does not
    // know ends in an unknown top-level domain, which counts as public.
    static bool isPublicSuffix(const std::string& domain);
};

}  // namespace hv
