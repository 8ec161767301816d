#include "Classes/server/HVCometdLoader.h"

#include <algorithm>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"

namespace hv {

std::shared_ptr<HVCometdLoader> HVCometdLoader::initWithServer(HVServer* server, HVPlayer* player) {
    return std::shared_ptr<HVCometdLoader>(new HVCometdLoader(server, player, true));
}

std::shared_ptr<HVCometdLoader> HVCometdLoader::initWithServer(HVServer* server) {
    return std::shared_ptr<HVCometdLoader>(new HVCometdLoader(server, nullptr, false));
}

HVCometdLoader::HVCometdLoader(HVServer* server, HVPlayer* player, bool hasPlayer)
    : HVCometdRequest(server, player, true),
      hasPlayer_(hasPlayer),
      playerID_(player ? player->playerID() : std::string()),
      startRetry_([this] { startLoading(); }, RunLoop::main()),
      nextPage_([this] { call(); }, RunLoop::main()) {}

void HVCometdLoader::setCountKey(const std::string& countKey, const std::string& loopKey) {
    countKey_ = countKey;
    loopKey_ = loopKey;
}

void HVCometdLoader::setStartIncrement(int startIncrement, int furtherIncrement) {
    startIncrement_ = startIncrement;
    increment_ = furtherIncrement;
}

bool HVCometdLoader::isPagedQuery() const { return cmdDict_.isDictionary() && cmdDict_["cmd"].isArray(); }

// ---- loading

void HVCometdLoader::startLoading() {
    startRetry_.cancel();
    streamConnected_.reset();
    nextPage_.cancel();
    recall_ = false;
    cancelled_ = false;
    server_ = HVServer::currentServer();
    serverLife_ = server_ ? server_->weak_from_this() : std::weak_ptr<HVServer>();
    if (hasPlayer_) {
        player_ = HVPlayer::currentPlayer();
        playerID_ = player_ ? player_->playerID() : std::string();
    }
    hasRead_ = 0;
    setBusy(true);
    HVNotificationStream* notifications = stream();
    if (!notifications || notifications->sState() != HVNotificationStream::StateSubscribed) {
        waitForStream();
        return;
    }
    if (startIncrement_ == 0) startIncrement_ = kDefaultStartIncrement;
    if (countKey_.empty()) countKey_ = "count";
    if (loopKey_.empty()) loopKey_ = "item_loop";
    sendPage(0, startIncrement_);
    call();
}

// The subscription is confirmed by the server's first status on it: the
// lists asked for at start-up, before it, go out then. The retry stays for a
// stream that never tells.
void HVCometdLoader::waitForStream() {
    streamConnected_ = HVServer::registerServerNotifier(this, HVServer::EventServerStreamConnected);
    startRetry_.schedule(kStreamRetryDelay);
}

// On the next turn: the status that confirms the subscription chooses the
// current player after telling, and a loader for the player sends its id.
void HVCometdLoader::notifyServerStreamConnected(const Notification& notification) {
    if (notification.object == HVServer::currentServer()) startRetry_.schedule(0);
}

// One page: the query's words, its start and size, then "name:value" for
// each param the server signed and that is not null.
void HVCometdLoader::sendPage(int start, int size) {
    pageStart_ = start;
    pageSize_ = size;
    cmds_ = Value::arrayWithCapacity(1);
    IDs_ = Value::arrayWithCapacity(1);
    if (!isPagedQuery() || !server_) return;
    Value words = cmdDict_["cmd"].mutableCopy();
    words.addObject(start);
    words.addObject(size);
    Value params = dictionaryForKey(cmdDict_, "params");
    params = params ? params.mutableCopy() : Value::dictionary();
    server_->signParams(params);
    addParamWords(words, params);
    std::string response = "/" + server_->clientId() + kRequestChannel;
    cmdID_ = appendMessage(KindCommand, Value::array({playerID_, words}), response);
    HVNotificationStream* notifications = stream();
    // One-shot: the page's notifier goes with its page; it belongs to the
    // loader and leaves by id or with the loader.
    if (target_ && action_ && notifications)
        notifications->addNotifierChannel(response, cmdID_, this, HV_SELECTOR(this, HVCometdLoader, processListResponse))
            .detach();
}

void HVCometdLoader::processListResponse(const Value& message) {
    // The target may let go of this loader in its callback (a screen starting
    // its load over); the rest of the page is read through this hold.
    auto keep = shared_from_this();
    Value data = message.isDictionary() ? message["data"] : Value();
    if (!data.isDictionary()) {
        if (errorAction_ && !cancelled_) errorAction_("[LIST] Unexpected response '" + message.description() + "'.", nullptr);
        return;
    }
    if (std::string fault = listPageFault(data, countKey_, loopKey_); !fault.empty()) {
        refuseListPage(fault);
        return;
    }
    int total = *listNumberForKey(data, countKey_);
    int start = data["offset"] ? *listNumberForKey(data, "offset") : hasRead_;
    Value items = arrayForKey(data, loopKey_);
    int count = items ? int(items.count()) : 0;
    if (action_ && !cancelled_) action_(message, player_);
    if (cancelled_ || increment_ == kOnePageOnly) return;
    hasRead_ = start + count;
    // A page that does not move the start on (an empty one, or one whose
    // offset lies behind) would ask for the same start again without end: it
    // ends loading, as a total reached does.
    if (hasRead_ >= total || !isPagedQuery() || !items || hasRead_ <= pageStart_) return;
    if (increment_ == 0) increment_ = kDefaultIncrement;
    sendPage(hasRead_, std::min(increment_, total - hasRead_));
    if (busy()) {
        recall_ = true;
    } else {
        recall_ = false;
        nextPage_.schedule(kPageDelay);
    }
}

void HVCometdLoader::retryPage() {
    startRetry_.cancel();
    streamConnected_.reset();
    nextPage_.cancel();
    recall_ = false;
    cancelled_ = false;
    hasRead_ = pageStart_;
    sendPage(pageStart_, pageSize_);
    call();
}

void HVCometdLoader::collect() {
    if (recall_) {
        recall_ = false;
        call();
        return;
    }
    HVCometdRequest::collect();
}

void HVCometdLoader::cancel() {
    startRetry_.cancel();
    streamConnected_.reset();
    nextPage_.cancel();
    recall_ = false;
    HVCometdRequest::cancel();
}

// ---- the exchange

std::optional<std::vector<uint8_t>> HVCometdLoader::constructBody() {
    if (cmdDict_.isString()) return std::nullopt;
    return HVCometdRequest::constructBody();
}

std::optional<URLRequest> HVCometdLoader::constructRequest() {
    if (!cmdDict_.isString()) return HVCometdRequest::constructRequest();
    std::optional<URL> url = URL::create(cmdDict_.str());
    if (!url) return std::nullopt;
    return URLRequest(*url);
}

}  // namespace hv
