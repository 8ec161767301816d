#include "SharingScreens.h"

namespace hv {

void SharingScreens::registerAll() {}

std::vector<Registration> SharingScreens::installHooks() { return {}; }

}  // namespace hv
