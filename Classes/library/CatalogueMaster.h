#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/library/HVBaseList.h"

namespace hv {

// The class side of a catalogue list (albums, artists, genres, playlists,
// albums in artist order): its master list, shared by every screen that
// shows the catalogue, the class's listener list, and the stored copy the
// master is shown from at the next start. Main thread only.
class CatalogueMaster {
public:
    // The master of a class: made by the factory from the stored rows (or
    // none) with notify() as its owner action.
    using Factory = std::function<std::shared_ptr<HVBaseList>(const Value& storedRows)>;

    CatalogueMaster(std::string storeFileName, int cacheBit) : storeFileName_(std::move(storeFileName)), cacheBit_(cacheBit) {}

    // Made on first use from the stored copy, unless the current server marks
    // the class's cache invalid or useStoredRows says no.
    std::shared_ptr<HVBaseList> master(const Factory& factory, bool useStoredRows = true);
    HVBaseList* masterList() const { return master_.get(); }
    void releaseMaster();
    HVBaseList::Listeners& listeners() { return listeners_; }
    // A listener of the class itself (the album class, on completion).
    void setClassListener(ListListener* listener, unsigned mask);

    // Writes the master's rows when it is complete; false when nothing was written.
    bool storeList() const;
    // A master is being made now (its list binds the stored copy).
    bool isMakingMaster() const { return making_; }
    // The stored rows, or nil (logged when missing or unreadable).
    Value reloadList() const;
    const std::string& storeFileName() const { return storeFileName_; }
    int cacheBit() const { return cacheBit_; }

    // The owner action of every master: its listeners hear new rows (state
    // bit 1) and completion (state bit 2), and a failed load as new rows.
    static void notify(HVBaseList* list);
    // The binary property list of a complete list's rows; nullopt otherwise.
    static std::optional<std::vector<uint8_t>> encodeList(const HVBaseList& list);

private:
    std::string storeFileName_;
    int cacheBit_;
    std::shared_ptr<HVBaseList> master_;
    HVBaseList::Listeners listeners_;
    Registration classListener_;
    Registration cacheEvents_;
    bool making_ = false;
};

}  // namespace hv
