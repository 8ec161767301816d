#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

#include "Platform/UI/ViewController.h"

namespace hv {

// One of the now-playing panel's pages: the screen it shows and what the
// panel tells it (Calls: NowPlayingPlayersPage or NowPlayingPlaylistPage),
// both one object, taken as such when the page is set, so that neither is
// looked for with a cast later. Empty until set.
template <class Calls>
class NowPlayingPanelPage {
public:
    NowPlayingPanelPage() = default;
    NowPlayingPanelPage(std::nullptr_t) {}
    template <class Page>
        requires std::derived_from<Page, ViewController> && std::derived_from<Page, Calls>
    NowPlayingPanelPage(std::shared_ptr<Page> page) : calls_(page.get()), screen_(std::move(page)) {}

    const std::shared_ptr<ViewController>& screen() const { return screen_; }
    Calls* operator->() const { return calls_; }
    explicit operator bool() const { return calls_ != nullptr; }

private:
    Calls* calls_ = nullptr;
    std::shared_ptr<ViewController> screen_;
};

}  // namespace hv
