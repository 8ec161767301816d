#pragma once

#include <string>
#include <vector>

namespace hv {

// The application bundle: its resources (strings.txt, images, sounds) and the
// user's preferred languages. Any thread.
namespace Bundle {

// The directory of the resources: HOVRA_RESOURCES, else the Resources/
// folder of the source tree the program was built from.
std::string resourceDirectory();
// In that directory; a resource the build made (the licence texts) that is
// not there comes from the build's own Resources/ folder.
std::string resourcePath(const std::string& name);

// Most preferred first, as language tags ("de-DE", "zh-Hans"): the colon list
// in LANGUAGE, else the locale of LC_ALL, LC_MESSAGES or LANG. Empty for the
// "C" and "POSIX" locales and when none is set.
std::vector<std::string> preferredLanguages();
// The first preferred language as two upper-case letters ("pt-BR" gives
// "PT"); "EN" when none is named.
std::string preferredLanguageCode();

}  // namespace Bundle

}  // namespace hv
