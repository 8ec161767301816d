#include "Classes/library/HVNewMusic.h"

#include <algorithm>

#include "Classes/server/HVCometdLoader.h"
#include "Classes/server/NSDictionaryHovra.h"

namespace hv {

Value HVNewMusic::cmdLoadDict() const {
    return Value::dictionary({{"cmd", Value::array({"albums"})},
                              {"params", Value::dictionary({{"sort", sortKey()}, {"tags", "ljywags"}})}});
}

void HVNewMusic::setIncrements() {
    HVServer* server = HVServer::currentServer();
    int limit = server ? std::min(server->browseagelimit(), kMaxAlbums) : kMaxAlbums;
    requestor()->setStartIncrement(limit, HVCometdLoader::kOnePageOnly);
}

// The server's order stands: no sort, no server index, no cache bits; rows
// without an id are dropped and not counted.
void HVNewMusic::popList(const Value& reply) {
    setFailedBefore(false);
    Value page = arrayForKey(reply, loopIdentifier());
    Value kept = Value::array();
    int dropped = 0;
    for (const Value& row : page.items()) {
        if (row.objectForKey("id")) {
            kept.addObject(row);
        } else {
            ++dropped;
        }
    }
    int total = intForKey(reply, "count") - dropped;
    if (newRequest() && count() > 0) {
        if (total == count()) {
            keepUnchanged();
            return;
        }
        clearList(false);
    }
    setNumentries(total);
    setNewRequest(false);
    for (const Value& row : kept.items()) rows().addObject(row);
    if (count() < total) {
        setState(StateAdded);
    } else {
        setState(StateComplete);
        removeRunningTask();
    }
    indexMake();
    tellOwner();
}

}  // namespace hv
