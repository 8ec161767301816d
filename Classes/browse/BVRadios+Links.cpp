#include "BVContextMenu.h"
#include "BVRadios.h"

namespace hv {

Value BVRadios::parsePlaybackURLString(const std::string&) { return Value(); }

std::shared_ptr<BVContextMenu> BVRadios::urlContextMenu(const std::string&, const std::optional<std::string>&) {
    return nullptr;
}

std::shared_ptr<BVContextMenu> BVRadios::urlContextMenu(const std::string& link) {
    return urlContextMenu(link, std::nullopt);
}

Value BVRadios::urlCommandForDict(const Value&) { return Value::array(); }

bool BVRadios::hasValidURL(const Value&) { return false; }

std::optional<std::string> BVRadios::findUrl(const Value&) { return std::nullopt; }

Value BVRadios::createLinkShareData(const std::string&) { return Value(); }

std::optional<std::string> BVRadios::createSharingString(const Value&, bool) { return std::nullopt; }

Value BVRadios::shareCommand(const Value&) { return Value::array(); }

Value BVRadios::shareCommandDict(const Value&) { return Value(); }

std::optional<std::string> BVRadios::addHTTP(const std::string&, bool) { return std::nullopt; }

Registration BVRadios::setTwitterEnabledCheck(ShareServiceCheck) { return Registration(); }

Registration BVRadios::setFacebookEnabledCheck(ShareServiceCheck) { return Registration(); }

}  // namespace hv
