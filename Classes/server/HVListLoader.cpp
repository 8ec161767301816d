/*
 * Reads a long list page by page with one request object that sends itself again. startLoading()
 * sends the first command; connectionDidFinishLoading() checks each reply, passes its result to
 * the action, and then either sends the next command or ends with collect(). hasRead_ carries the
 * position from page to page, so the commands and both keys must be set before startLoading().
 */
#include "Classes/server/HVListLoader.h"

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"

namespace hv {

std::shared_ptr<HVListLoader> HVListLoader::initWithServer(HVServer* server, HVPlayer* player) {
    return std::shared_ptr<HVListLoader>(new HVListLoader(server, player));
}

HVListLoader::HVListLoader(HVServer* server, HVPlayer* player) : HVJSONRPCRequest(server, player, true) {}

void HVListLoader::setFirstCommand(const std::string& first, const std::string& more) {
    firstLoaderString_ = first;
    loadMoreString_ = more;
}

void HVListLoader::setCountKey(const std::string& countKey, const std::string& loopKey) {
    countKey_ = countKey;
    loopKey_ = loopKey;
}

void HVListLoader::startLoading() {
    // A loader started again follows the server and player current at that moment, not those it
    // was built with.
    server_ = HVServer::currentServer();
    serverLife_ = server_ ? server_->weak_from_this() : std::weak_ptr<HVServer>();
    player_ = HVPlayer::currentPlayer();
    hasRead_ = 0;
    setCommand(Value(firstLoaderString_));
    call();
}

void HVListLoader::connectionDidFinishLoading(URLConnection&) {
    Value text = takeReplyText();
    Value reply = text ? JSONValue(text.str()) : Value();
    Value error = reply.isDictionary() ? reply["error"] : Value();
    Value result = reply.isDictionary() ? reply["result"] : Value();
    if (error && !error.isNull()) {
        if (reportsErrors()) errorAction_("[ERR]", nullptr);
    } else if (!result.isDictionary()) {
        if (reportsErrors()) errorAction_("[CONN] Unexpected response '" + text.description() + "'.", nullptr);
    } else if (std::string fault = listPageFault(result, countKey_, loopKey_); !fault.empty()) {
        refuseListPage(fault);
    } else {
        // The action runs before hasRead_ grows, so hasRead() called inside it gives the start of
        // the page being delivered.
        if (action_ && !cancelled_) action_(result, player_);
        Value items = arrayForKey(result, loopKey_);
        hasRead_ += items ? int(items.count()) : 0;
        // The next page at once, while more are reported; an empty page ends it.
        if (!cancelled_ && items && items.count() > 0 && hasRead_ < *listNumberForKey(result, countKey_) &&
            !loadMoreString_.empty()) {
            std::string more = loadMoreString_;
            // With 100 items read, the first "%d" becomes "100"; a text without "%d" is sent
            // unchanged.
            if (size_t at = more.find("%d"); at != std::string::npos) more.replace(at, 2, std::to_string(hasRead_));
            collect();
            setCommand(Value(more));
            call();
            return;
        }
    }
    collect();
}

}  // namespace hv
