/*
 * Takes both strings unchecked; an empty one makes isUsable() false.
 */
#include "Classes/Twitter/Libraries/OAConsumer.h"

#include <utility>

namespace hv {

OAConsumer::OAConsumer(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}

}  // namespace hv
