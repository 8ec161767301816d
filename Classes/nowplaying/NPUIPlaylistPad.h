#pragma once

#include "NowPlayingPlaylistPage.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// The current-playlist page the panel opens in its playlist popover. So far
// it holds only what the panel and its popover wrapper ask of it: its page
// names, and the panel's calls, which it takes without acting on them.
// Main thread only.
class NPUIPlaylistPad : public ViewController, public NowPlayingPlaylistPage, public HVNowPlayingPage {
public:
    NPUIPlaylistPad();

    std::string pageName() const override { return "Playlist"; }
    // The server's "CURRENT_PLAYLIST", else "Current Playlist".
    std::string pageTitle() const override;
    std::optional<std::string> universalPageTitle() const override { return std::nullopt; }
};

}  // namespace hv
