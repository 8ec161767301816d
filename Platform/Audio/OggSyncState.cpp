/*
 * Forwards to libogg's page search: the caller fills the space from buffer(), reports the count
 * with wrote(), then calls pageOut() until it returns 0.
 */
#include "Platform/Audio/OggSyncState.h"

namespace hv {

OggSyncState::OggSyncState() { ogg_sync_init(&state_); }

OggSyncState::~OggSyncState() { ogg_sync_clear(&state_); }

uint8_t* OggSyncState::buffer(size_t size) {
    return reinterpret_cast<uint8_t*>(ogg_sync_buffer(&state_, long(size)));
}

void OggSyncState::wrote(size_t bytes) { ogg_sync_wrote(&state_, long(bytes)); }

int OggSyncState::pageOut(ogg_page& page) { return ogg_sync_pageout(&state_, &page); }

void OggSyncState::reset() { ogg_sync_reset(&state_); }

}  // namespace hv
