#pragma once

namespace hv {

// The save dialog's interface files as code: "NPDlgSavePlaylist", presented
// modally with a bar of its own, and "NPDlgSavePlaylistPad", pushed inside
// the playlist popover under the popover's bar. Both connect the same
// outlets and actions of NPDlgSavePlaylist. Main thread only.
class SavePlaylistInterfaceFiles {
public:
    // Once per run; later calls do nothing.
    static void registerAll();
};

}  // namespace hv
