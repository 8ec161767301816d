#include "TwitterScreens.h"

namespace hv {

void TwitterScreens::registerAll() {}

std::vector<Registration> TwitterScreens::installHooks() { return {}; }

}  // namespace hv
