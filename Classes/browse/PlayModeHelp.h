#pragma once

#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

// The tutorial of the play modes that the track screens bring once: the
// overlay the help side installs, with the application-state key that
// marks it seen, and one kind of screen's decision on it for the run. The
// track lists and the track menus each decide for themselves. Unlike the
// list screens' context help it does not wait for another modal screen to
// go. Main thread only.
class PlayModeHelp {
public:
    [[nodiscard]] static Registration install(BVBase::ContextHelp help);

    // Whether the tutorial needs no showing: shown this run (force marks it
    // so), marked as seen, or not installed.
    bool didShow(bool force);
    // Presents a new overlay over the tabs as a form sheet, once.
    void show();
    // Forgets the decision, as a new run would.
    void forget() { decided_ = false; }

private:
    bool decided_ = false;
};

}  // namespace hv
