#pragma once

#include "Classes/appstate/OwnMenuEntries.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// The system's own home-menu entries, chosen by flag bits: the settings and
// extras nodes with the browser, the player's and the program's settings,
// the apps gallery with the web bookmarks chosen for "My Apps", help, the
// library screens of the system (albums, artists, genres, playlists, new
// music, the music folder), radios, podcasts and favourites.
// Each is a MenuItem of type 128 that opens the screen class it names; it
// enters the main-menu tree replacing what is there, and only the shell
// takes it out again. Main thread only.
class HovraMenuItems : public OwnMenuEntries {
public:
    // What a start and a full reset of the menu enter.
    static constexpr int kLaunchMask = Settings | Extras | HovraSettings | Help | AudioSettings | 0x8000 |
                                       PlayerSettings | Apps;

    // Enters the entries of the mask; `original` is the server's entry they
    // replace (the favourites take its text and weight), nil for none.
    static void initHovraMenuItems(int mask, const Value& original = Value());
    // Takes the entries of the mask out of the tree.
    static void removeHovraMenuItems(int mask);
    // Makes these the entries the menu model asks the shell for.
    [[nodiscard]] static Registration installAsMenuItemsHook();

    void enterEntries(int mask, const Value& original) override { initHovraMenuItems(mask, original); }
    void removeEntries(int mask) override { removeHovraMenuItems(mask); }
};

}  // namespace hv
