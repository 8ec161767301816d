#pragma once

#include <cstddef>
#include <cstdint>

#include <ogg/ogg.h>

namespace hv {

// Owns one libogg sync state: takes the bytes of a stream and cuts them
// into pages. One thread at a time.
class OggSyncState {
public:
    OggSyncState();
    ~OggSyncState();
    OggSyncState(const OggSyncState&) = delete;
    OggSyncState& operator=(const OggSyncState&) = delete;

    // Room for `size` bytes, to be reported with wrote(); nullptr when none
    // can be had.
    uint8_t* buffer(size_t size);
    void wrote(size_t bytes);
    // The next complete page: 1 with a page, 0 when more bytes are needed,
    // -1 after bytes that were skipped (lost sync or a damaged page).
    int pageOut(ogg_page& page);
    // Bytes taken that no page has used yet (the start of a page).
    bool hasUnusedBytes() const { return state_.fill > state_.returned; }
    // Drops the bytes it holds (before bytes from another place).
    void reset();

private:
    ogg_sync_state state_;
};

}  // namespace hv
