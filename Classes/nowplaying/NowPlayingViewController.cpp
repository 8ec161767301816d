#include "Classes/nowplaying/NowPlayingViewController.h"

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/View.h"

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
void NowPlayingViewController::resetClassStateForTesting() { blockCount() = 0; }
std::string NowPlayingViewController::timeText(int) { return {}; }

NowPlayingViewController::NowPlayingViewController(std::string interfaceFileName)
    : ViewController(std::move(interfaceFileName)), artworkRetry_([this] { retryArtwork(); }, RunLoop::main()),
      delayedCalls_(RunLoop::main()) {}
void NowPlayingViewController::retryArtwork() {}
NowPlayingViewController::~NowPlayingViewController() = default;

HVPlayer* NowPlayingViewController::mainPlayer() { return HVPlayer::currentPlayer(); }
HVSyncedFeatures* NowPlayingViewController::syncSource() const { return HVPlayer::currentPlayer(); }
std::shared_ptr<DrawableImage> NowPlayingViewController::currentImage() const { return nullptr; }
bool NowPlayingViewController::isVisible4NavigationController(NavigationController&) { return false; }
void NowPlayingViewController::update_all() {}
void NowPlayingViewController::suspend() {}
void NowPlayingViewController::wakeup() {}
void NowPlayingViewController::reInit() {}
void NowPlayingViewController::doPlayPause(Control&) {}
void NowPlayingViewController::doSkip(Control&) {}
void NowPlayingViewController::gotoTime(Control&) {}
void NowPlayingViewController::doVolume(Control&) {}
void NowPlayingViewController::doVolumeUp(Control&) {}
void NowPlayingViewController::doVolumeDown(Control&) {}
void NowPlayingViewController::doMute(Control&) {}
void NowPlayingViewController::doPower(Control&) {}
void NowPlayingViewController::doPowerOffAll(Control&) {}
void NowPlayingViewController::finalizePowerOffAll() {}
void NowPlayingViewController::doRepeat(Control&) {}
void NowPlayingViewController::doShuffle(Control&) {}
void NowPlayingViewController::starsSelected(Control&) {}
void NowPlayingViewController::remoteControlReceivedWithEvent(const RemoteControlEvent&) {}
void NowPlayingViewController::avVolumeChanged(const Notification&) {}
void NowPlayingViewController::toggleMute() {}
std::shared_ptr<ViewController> NowPlayingViewController::createContextMenu4Track(const Value&, int) { return nullptr; }
void NowPlayingViewController::contextMenu4Track(const Value&, int) {}
void NowPlayingViewController::doContextMenu() {}
NowPlayingViewController::ContextMenuRequest NowPlayingViewController::contextMenuRequest(const Value&, int) const {
    return {};
}
void NowPlayingViewController::announcePlayerChange(HVPlayer*) {}
void NowPlayingViewController::announcePlayerRemoved(HVPlayer*) {}
void NowPlayingViewController::notifyServerChange(const Notification&) {}
void NowPlayingViewController::hvSettingChanged(const Notification&) {}
void NowPlayingViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    ViewController::connectOutlet(name, view);
}
void NowPlayingViewController::viewDidLoad() {}
void NowPlayingViewController::viewWillAppear(bool) {}
void NowPlayingViewController::registerForUpdates() {}
void NowPlayingViewController::setPages(std::shared_ptr<ViewController> players, std::shared_ptr<ViewController> playlist) {
    playersPage_ = std::move(players);
    playlistPage_ = std::move(playlist);
}
void NowPlayingViewController::update_power(HVPlayer*, const KeyChange*) {}
void NowPlayingViewController::update_volFeatures(HVPlayer*, const KeyChange*) {}
void NowPlayingViewController::update_useTrackStat(HVPlayer*, const KeyChange*) {}
int NowPlayingViewController::volumeLevel(HVPlayer*) const { return 0; }
std::string NowPlayingViewController::powerSubject(HVPlayer*) const { return {}; }
void NowPlayingViewController::setAccessibilityValueIfChanged(View&, const std::string&) {}
HVNowPlayingDelegate* NowPlayingViewController::delegate() const { return nullptr; }

}  // namespace hv
