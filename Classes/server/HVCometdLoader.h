#pragma once

#include <memory>
#include <string>

#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

// A list query loaded page by page over CometD: the first page, then each
// further page 0.5 s after the previous one arrived (or at once when it
// arrived before its own POST ended), until the count the server reports has
// been read. Each page reaches the target's action as its whole message
// (the dictionary with "data") with the loader's player; a page without a
// "data" dictionary reaches the error selector as "[LIST] Unexpected response
// '...'." with no request. Persistent: its list owns it. Main thread only.
class HVCometdLoader : public HVCometdRequest, private ServerAnnounce {
public:
    static constexpr int kDefaultStartIncrement = 100;
    static constexpr int kDefaultIncrement = 200;
    // A further page size that asks for the first page alone.
    static constexpr int kOnePageOnly = -1;
    static constexpr TimeInterval kPageDelay = 0.5;
    static constexpr TimeInterval kStreamRetryDelay = 10.0;

    // A loader that follows the current player (and sends its id), or none.
    static std::shared_ptr<HVCometdLoader> initWithServer(HVServer* server, HVPlayer* player);
    static std::shared_ptr<HVCometdLoader> initWithServer(HVServer* server);

    using HVJSONRPCRequest::setTarget;

    // The query {"cmd": [words], "params": {name: value}}; a URL text instead
    // is POSTed as it stands, without paging.
    void setJiveCommand(const Value& query) { cmdDict_ = query; }
    const Value& jiveCommand() const { return cmdDict_; }
    void setCountKey(const std::string& countKey, const std::string& loopKey);
    // 0 gives the defaults (100 and 200); a further size of kOnePageOnly
    // loads the first page alone.
    void setStartIncrement(int startIncrement, int furtherIncrement);

    // From the first page, with the current server and (for a loader with a
    // player) the current player. While the server's streaming connection is
    // not subscribed it waits: the first page goes out as soon as the
    // subscription is confirmed, and every 10 s it looks again in any case.
    void startLoading();
    // Started, but waiting for the streaming connection: busy, yet nothing
    // is under way that a new start would cut short.
    bool waitsForStream() const { return streamConnected_.isHeld(); }
    // Stops for good: no page is sent or delivered afterwards.
    void cancel() override;
    // Sends the last page again (after a failure), where it started.
    void retryPage();

    int hasRead() const { return hasRead_; }
    const std::string& playerID() const { return playerID_; }
    // Handles one page as it arrives on the streaming connection.
    void processListResponse(const Value& message);

protected:
    HVCometdLoader(HVServer* server, HVPlayer* player, bool hasPlayer);

    std::optional<std::vector<uint8_t>> constructBody() override;
    std::optional<URLRequest> constructRequest() override;
    // With a page waiting for the POST to end, the POST's end sends it.
    void collect() override;

private:
    void waitForStream();
    void notifyServerStreamConnected(const Notification& notification) override;
    bool isPagedQuery() const;
    void sendPage(int start, int size);
    void sendNextPage();

    Value cmdDict_;
    std::string loopKey_ = "item_loop";
    std::string countKey_ = "count";
    int hasRead_ = 0;
    int cmdID_ = 0;
    int pageStart_ = 0;
    int pageSize_ = 0;
    bool recall_ = false;
    int increment_ = 0;
    int startIncrement_ = 0;
    bool hasPlayer_;
    std::string playerID_;
    TimerEvent startRetry_;
    Registration streamConnected_;
    TimerEvent nextPage_;
};

}  // namespace hv
