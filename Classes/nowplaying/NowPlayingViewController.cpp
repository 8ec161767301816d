#include "Classes/nowplaying/NowPlayingViewController.h"

#include "Classes/server/HVPlayer.h"

namespace hv {

namespace {

int& blockCount() {
    static int count = 0;
    return count;
}

}  // namespace

void NowPlayingViewController::beginBlockVolumeUpdates() { blockCount() = 1; }

void NowPlayingViewController::endBlockVolumeUpdates() { blockCount() = 0; }

int NowPlayingViewController::blockVolumeUpdates() { return blockCount(); }

Registration NowPlayingViewController::installVolumeChangeHook() {
    return HVPlayer::setOwnVolumeChangeHook([] { beginBlockVolumeUpdates(); });
}

}  // namespace hv
