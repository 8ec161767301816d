#include "LinksFromOutside.h"

#include <utility>

#include "Classes/Facebook/HVFacebook.h"
#include "HVLinkOpener.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/SharedApplication.h"

namespace hv {

// As the application delegate opens them: the Facebook log-in coming back
// under its own scheme, else the first link in the text, the program's
// scheme in front or not.
std::optional<std::string> LinksFromOutside::faultOf(const std::string& argument) {
    if (!isValidUtf8(argument)) return "the link is not valid UTF-8";
    if (argument.empty()) return "the link is empty";
    if (argument.size() > kLongestLink) return "the link is longer than " + std::to_string(kLongestLink) + " bytes";
    if (argument.starts_with(HVFacebook::HovraAppUrl()) || HVLinkOpener::linkInText(argument)) return std::nullopt;
    return "'" + logSafe(argument, kShownCharacters) + "' is no link Hovra opens (a web or music link, hovra: in front or not)";
}

void LinksFromOutside::open(const std::string& link) {
    if (settled_) {
        openNow(link);
    } else {
        waiting_.push_back(link);
    }
}

void LinksFromOutside::settle() {
    settled_ = true;
    for (const std::string& link : std::exchange(waiting_, {})) openNow(link);
}

void LinksFromOutside::openNow(const std::string& link) {
    if (!SharedApplication::shared().openURLFromOutside(link)) HVLog("Nothing opens the link handed over.");
}

}  // namespace hv
