#pragma once

#include "HVHBase.h"

namespace hv {

// The tutorial of the now-playing screen: its three pages (players, cover,
// playlist) moved in and out under a finger.
class HVHNowPlaying : public HVHBase {
public:
    static constexpr const char* kHelpKey = "NowPlayingHelp";

    HVHNowPlaying();
    std::string helpKey() const override { return kHelpKey; }
    static const TutorialScript& script();
};

}  // namespace hv
