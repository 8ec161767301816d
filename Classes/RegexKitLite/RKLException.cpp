/*
 * Composes the reason once, at construction, writing ":NULL:" where the method text is empty.
 */
#include "RKLException.h"

namespace hv {

RKLException::RKLException(std::string name, std::string_view method, std::string_view message, Value userInfo)
    : name_(std::move(name)),
      reason_("*** " + std::string(method.empty() ? ":NULL:" : method) + ": " + std::string(message)),
      userInfo_(std::move(userInfo)) {}

}  // namespace hv
