/*
 * Requests the newest albums as a single page and finishes the list from that reply, without a
 * sorting step.
 */
#include "Classes/library/HVNewMusic.h"

#include <algorithm>

#include "Classes/server/HVCometdLoader.h"

namespace hv {

Value HVNewMusic::cmdLoadDict() const {
    return Value::dictionary({{"cmd", Value::array({"albums"})},
                              {"params", Value::dictionary({{"sort", sortKey()}, {"tags", "ljywags"}})}});
}

void HVNewMusic::setIncrements() {
    HVServer* server = HVServer::currentServer();
    // A server limit of 200 asks for 200 albums, 800 is cut to 500.
    int limit = server ? std::min(server->browseagelimit(), kMaxAlbums) : kMaxAlbums;
    requestor()->setStartIncrement(limit, HVCometdLoader::kOnePageOnly);
}

// The server's order stands: no sort.
void HVNewMusic::popList(const Value& reply) {
    if (takeRowsWithID(reply)) finalizeInit();
}

}  // namespace hv
