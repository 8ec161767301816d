#pragma once

#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// The front page of the paged now-playing layout (the track, its cover
// and the controls); the panel beside the menu column builds no pages.
// Main thread only.
class NPUIFrontPageController : public ViewController, public HVNowPlayingPage {
public:
    using ViewController::ViewController;

    std::string pageName() const override { return "Now Playing"; }
    // The server's "NOW_PLAYING", else "Now Playing".
    std::string pageTitle() const override;
    std::optional<std::string> universalPageTitle() const override { return std::nullopt; }
};

}  // namespace hv
