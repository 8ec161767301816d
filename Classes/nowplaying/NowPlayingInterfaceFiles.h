#pragma once

namespace hv {

// The now-playing panel's interface file as code: "HVNowPlayingPad", the
// panel that is the bottom of the main screen's menu column (240 points
// wide), its views connected to the panel's outlets by name. Main thread
// only.
class NowPlayingInterfaceFiles {
public:
    static constexpr double kPanelWidth = 240;
    static constexpr double kPanelHeight = 430;

    // Once per run; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
