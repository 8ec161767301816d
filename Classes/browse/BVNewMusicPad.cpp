/*
 * Each screen alive is kept in one shared record, so that a single static call can give them all a
 * list. The constructor adds the screen to the record and the destructor takes it out.
 * rePopulateMenu leaves a list it already finds alone, so clearMenu has to run first when a fresh
 * one is wanted, as notifyCacheInvalidated does.
 */
#include "BVNewMusicPad.h"

#include <algorithm>
#include <vector>

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVIndexElement.h"
#include "Classes/library/HVNewMusic.h"
#include "Classes/appstate/StringTable.h"

namespace hv {

namespace {

// Allocated once and not deleted, so a screen destroyed while the program exits still finds the
// record.
std::vector<BVNewMusicPad*>& bvNewMusicPadLive() {
    static auto* live = new std::vector<BVNewMusicPad*>();
    return *live;
}

}  // namespace

BVNewMusicPad::BVNewMusicPad(const std::string& title, const Value&) {
    setMasterRegistration(HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded));
    setTitles(title.empty() ? StringTable::text("BROWSE_NEW_MUSIC", "New Music") : title);
    bvNewMusicPadLive().push_back(this);
    serverEvents_ = HVServer::registerServerNotifier(this, HVServer::EventServerInvalidCache);
}

BVNewMusicPad::~BVNewMusicPad() { std::erase(bvNewMusicPadLive(), this); }

size_t BVNewMusicPad::liveCount() { return bvNewMusicPadLive().size(); }

void BVNewMusicPad::rePopulateMenus() {
    // A screen made or gone meanwhile is not visited.
    std::vector<BVNewMusicPad*> live = bvNewMusicPadLive();
    for (BVNewMusicPad* screen : live) {
        // Making one screen's list could destroy another, which would leave a dangling pointer in
        // the copy.
        if (std::find(bvNewMusicPadLive().begin(), bvNewMusicPadLive().end(), screen) != bvNewMusicPadLive().end())
            screen->rePopulateMenu();
    }
}

void BVNewMusicPad::rePopulateMenu() {
    if (list()) return;
    setList(HVBaseList::initWithCriterion<HVNewMusic>(Value(), kNewestFirst, this, listAction(), kCapacity, Value()));
}

void BVNewMusicPad::clearMenu() {
    // Cancelled while still held, because the list was given this screen as its target.
    if (list()) list()->cancel();
    setList(nullptr);
}

void BVNewMusicPad::notifyCacheInvalidated(const Notification&) {
    clearMenu();
    rePopulateMenu();
}

void BVNewMusicPad::viewWillAppear(bool animated) {
    rePopulateMenu();
    BVAlbumsPad::viewWillAppear(animated);
}

// The chunks of the newest albums are titled by their first row's number.
std::string BVNewMusicPad::titleForHeaderInSection(TableView&, int section) {
    // Section 0 stays blank. With 50 rows so do the others; with 51, section 1 shows its index
    // key.
    if (section == 0 || count() <= kRowsWithoutHeaders || !list()) return "";
    const auto& sections = list()->indexes();
    if (size_t(section) >= sections.size() || !sections[size_t(section)]) return "";
    return sections[size_t(section)]->key().value_or("");
}

}  // namespace hv
