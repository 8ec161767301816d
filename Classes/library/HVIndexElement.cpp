/*
 * Creates the shared placeholder section on first call; changing it would affect every letter
 * using it.
 */
#include "Classes/library/HVIndexElement.h"

namespace hv {

const std::shared_ptr<HVIndexElement>& HVIndexElement::emptySection() {
    static const auto* shared = new std::shared_ptr<HVIndexElement>(std::make_shared<HVIndexElement>(-1, 0));
    return *shared;
}

}  // namespace hv
