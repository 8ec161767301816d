/*
 * Looks up a tutorial's step by its exact name, scanning the table from the front.
 */
#include "TutorialScript.h"

#include <algorithm>

namespace hv {

// If two steps share a name the first wins. The pointer refers into `steps`, so adding or removing
// steps can invalidate it.
const TutorialScript::Step* TutorialScript::step(const std::string& name) const {
    auto found = std::find_if(steps.begin(), steps.end(), [&](const Step& step) { return step.name == name; });
    return found == steps.end() ? nullptr : &*found;
}

}  // namespace hv
