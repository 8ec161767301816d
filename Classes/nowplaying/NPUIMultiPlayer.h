#pragma once

#include "NowPlayingPlayersPage.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/ViewController.h"

namespace hv {

// The players page the panel opens in its players popover. So far it holds
// only what the panel and its popover wrapper ask of it: its page names.
// Main thread only.
class NPUIMultiPlayer : public ViewController, public NowPlayingPlayersPage, public HVNowPlayingPage {
public:
    NPUIMultiPlayer();

    std::string pageName() const override { return "Multi Player"; }
    std::string pageTitle() const override { return "MultiPlayer Control"; }
    std::optional<std::string> universalPageTitle() const override { return std::nullopt; }
};

}  // namespace hv
