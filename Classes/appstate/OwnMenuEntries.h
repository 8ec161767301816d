#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// The system's own home-menu entries as the model asks for them, by flag
// bits. The shell above the model makes them and installs itself here; the
// model asks through the class side, and until an installer is there
// nothing happens. Main thread only.
class OwnMenuEntries {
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
        Settings = 0x400,
        Extras = 0x800,
        HovraSettings = 0x1000,
        Help = 0x2000,
        AudioSettings = 0x4000,
        PlayerSettings = 0x10000,
        Apps = 0x80000,
    };

    virtual ~OwnMenuEntries() = default;
    // Enters the entries of the mask in place of the server's entry
    // `original` (nil for none).
    virtual void enterEntries(int mask, const Value& original) = 0;
    // Takes the entries of the mask out of the tree.
    virtual void removeEntries(int mask) = 0;

    // What the model asks of the installed entries.
    static void enter(int mask, const Value& original = Value());
    static void takeOut(int mask);
    [[nodiscard]] static Registration install(OwnMenuEntries* entries);

    // Marks the entry so that the next build of the tab menu fetches its
    // icon again; nil is ignored. The marks, each once, in the order made.
    static void invalidateIcon(const Value& key);
    static const std::vector<std::string>& invalidatedIcons();
    // Takes the entry's mark off; whether it was marked.
    static bool takeInvalidatedIcon(const std::string& key);

    // Forgets the installed entries and the marks, as a restart does.
    static void resetForTesting();
};

}  // namespace hv
