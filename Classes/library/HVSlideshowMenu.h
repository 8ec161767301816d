#pragma once

#include <string>

#include "Classes/library/HVMenu.h"

namespace hv {

// A sequence of pictures with captions: each row with an "image" shows it
// as its artwork, full size, and does nothing when selected. The rows come
// under "data" or under "loop_loop"; the key of the latest reply is the
// class's. Main thread only.
class HVSlideshowMenu : public HVMenu {
public:
    std::string loopIdentifier() const override { return loopKey(); }
    void popCometdList(const Value& message, HVPlayer* player) override;
    int preprocessList(Value& entries) override;

    static std::string& loopKey();

private:
    friend class HVMenu;
    HVSlideshowMenu() = default;
};

}  // namespace hv
