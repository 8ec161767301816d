#include "InterfaceFile.h"

#include <map>

#include "View.h"

namespace hv {

namespace {

std::map<std::string, InterfaceFile::Builder>& builders() {
    static std::map<std::string, InterfaceFile::Builder> table;
    return table;
}

}  // namespace

void InterfaceFile::registerBuilder(const std::string& name, Builder builder) { builders()[name] = std::move(builder); }

bool InterfaceFile::exists(const std::string& name) { return builders().count(name) != 0; }

std::shared_ptr<View> InterfaceFile::load(const std::string& name, InterfaceFileOwner& owner) {
    auto at = builders().find(name);
    return at == builders().end() ? nullptr : at->second(owner);
}

}  // namespace hv
