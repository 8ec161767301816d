/*
 * Looks after the one master list of a catalogue class: makes it on demand, passes its news to the
 * class's listeners, and writes and reads its rows as a property list. What encodeList() lets
 * through is what a later master() can start from.
 */
#include "Classes/library/CatalogueMaster.h"

#include "Classes/appstate/DocumentFiles.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/PropertyList.h"

namespace hv {

std::shared_ptr<HVBaseList> CatalogueMaster::master(const Factory& factory, bool useStoredRows) {
    if (master_) return master_;
    HVServer* server = HVServer::currentServer();
    // A shared bit means the server has declared this class's stored rows outdated; the master
    // then starts empty. Without a current server the stored rows are used.
    bool cacheInvalid = server && (server->cacheInfo() & cacheBit_);
    Value stored = useStoredRows && !cacheInvalid ? reloadList() : Value();
    // Set only around the factory call, because a list asks isMakingMaster() to learn whether it
    // is the one that binds the stored copy.
    making_ = true;
    master_ = factory(stored.isArray() ? stored : Value());
    making_ = false;
    if (master_) cacheEvents_ = HVServer::registerServerNotifier(master_.get(), HVServer::EventServerInvalidCache);
    return master_;
}

void CatalogueMaster::releaseMaster() {
    cacheEvents_.reset();
    if (master_) master_->cancel();
    master_.reset();
}

void CatalogueMaster::setClassListener(ListListener* listener, unsigned mask) {
    classListener_ = listeners_.registerNotifier(listener, mask);
}

// A failed load is news as well: the screens showing the master tell it.
void CatalogueMaster::notify(HVBaseList* list) {
    HVBaseList::Listeners* listeners = list ? list->masterNotifiers() : nullptr;
    if (!listeners) return;
    int state = list->state();
    // Failure overrides the other bits: a failed list announces new rows only, never completion.
    unsigned events = state & HVBaseList::StateFailed ? unsigned(ListEventNew)
                                                       : unsigned(state) & (ListEventNew | ListEventComplete);
    listeners->announce(events, [&](ListListener* listener) {
        if (events & ListEventNew) listener->announceListNew(list);
        if (events & ListEventComplete) listener->announceListComplete(list);
    });
}

std::optional<std::vector<uint8_t>> CatalogueMaster::encodeList(const HVBaseList& list) {
    // A list that is empty or only partly loaded, say 100 rows of 750, is not encoded, so it
    // cannot replace a full stored copy.
    if (list.numentries() <= 0 || list.numentries() != list.count()) return std::nullopt;
    std::string error;
    std::vector<uint8_t> data = PropertyList::dataFromValue(list.theList(), PropertyList::Format::Binary, &error);
    if (data.empty()) {
        HVLog("%s", error.c_str());
        return std::nullopt;
    }
    return data;
}

bool CatalogueMaster::storeList() const {
    if (!master_) return false;
    std::optional<std::vector<uint8_t>> data = encodeList(*master_);
    return data && DocumentFiles::write(*data, storeFileName_);
}

Value CatalogueMaster::reloadList() const {
    std::optional<std::vector<uint8_t>> data = DocumentFiles::read(storeFileName_);
    if (!data) {
        HVLog("Data file not returned.");
        return Value();
    }
    std::string error;
    Value rows = PropertyList::valueFromData(*data, &error);
    if (!rows) HVLog("Plist not returned, error: %s", error.c_str());
    return rows;
}

}  // namespace hv
