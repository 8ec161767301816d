#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// The system's own home-menu entries, chosen by flag bits: the library
// screens of the system (albums, artists, genres, playlists, new music, the
// music folder), radios, podcasts, favourites and the player's settings.
// Each is a MenuItem of type 128 that opens the screen class it names; it
// enters the main-menu tree replacing what is there, and only the shell
// takes it out again. Main thread only.
class HovraMenuItems {
public:
    enum Flag : int {
        Albums = 0x1,
        Artists = 0x2,
        Genres = 0x4,
        Playlists = 0x8,
        NewMusic = 0x20,
        MusicFolder = 0x40,
        Radios = 0x80,
        Podcasts = 0x100,
        Favorites = 0x200,
        PlayerSettings = 0x10000,
    };

    // Enters the entries of the mask; `original` is the server's entry they
    // replace (the favourites take its text and weight), nil for none.
    static void initHovraMenuItems(int mask, const Value& original = Value());
    // Takes the entries of the mask out of the tree.
    static void removeHovraMenuItems(int mask);
    // Makes these the entries the menu model asks the shell for.
    static void installAsMenuItemsHook();
};

}  // namespace hv
