#pragma once

#include <memory>
#include <string>

#include "Classes/server/HVJSONRPCRequest.h"

namespace hv {

class HVNotificationStream;

// A batch of Bayeux messages (commands, subscriptions, unsubscriptions)
// POSTed to the server's "cometd". Their results do not come in the POST's
// reply but on the server's streaming connection, where each message gets a
// notifier for the target's action when it is added; the POST's reply only
// says, per message, whether the server took it (the feedback selector). Main
// thread only, as every request.
class HVCometdRequest : public HVJSONRPCRequest {
public:
    enum Kind : int { KindCommand = 1, KindSubscription = 2, KindUnsubscription = 3 };

    // nullptr unless the server's streaming connection is subscribed, or
    // createInvalid is set.
    static std::shared_ptr<HVCometdRequest> create(HVServer* server, HVPlayer* player, bool persistent,
                                                   bool createInvalid = false);
    // Not persistent: the heap owns it. nullptr when not subscribed.
    static HVCometdRequest* RequestWithServer(HVServer* server, HVPlayer* player);
    ~HVCometdRequest() override;

    // Set before the commands are added: adding registers the notifiers.
    void setTarget(const void* target, HVMessageSelector action, HVResultSelector feedback, HVErrorSelector error);

    // command: words array, JSON text of one, or a query description
    // {"cmd": [words], "params": {name: value}}; channel "" for none.
    // The message id, or -1 when a query description has no "cmd" array.
    int addCommand(Kind kind, const Value& command, const std::string& channel);
    int addRequestWithJSONFragment(const Value& command);
    void removeCommandWithID(int cmdID);
    // A new id for the first message; -1 for an empty batch.
    int recycleSingleRequest();

    const Value& cmds() const { return cmds_; }
    void setCmds(Value cmds) { cmds_ = std::move(cmds); }
    const Value& IDs() const { return IDs_; }
    void setIDs(Value IDs) { IDs_ = std::move(IDs); }

    void cancel() override;

    // "Hovra/" and the bundle version.
    static const std::string& userAgent();
    // Appends one "name:value" word for each param whose value is not null,
    // in the params' own order.
    static void addParamWords(Value& words, const Value& params);

protected:
    HVCometdRequest(HVServer* server, HVPlayer* player, bool persistent);
    // Whether a request can be made: the server's streaming connection is subscribed.
    static bool canRequest(HVServer* server);

    std::optional<std::vector<uint8_t>> constructBody() override;
    std::optional<URLRequest> constructRequest() override;
    void evaluateConnectionError() override;
    void connectionDidFinishLoading(URLConnection& connection) override;
    // One message of the POST's reply.
    void processJSONDictionary(const Value& message);

    HVMessageSelector messageAction_;
    HVResultSelector replyAction_;
    Value cmds_;
    Value IDs_;
    // The ids of the batch the running POST carries, and the client id it went with.
    Value postedIDs_ = Value::array();
    std::string postedClientId_;

    // The server's streaming connection; nullptr once the server is gone.
    HVNotificationStream* stream() const;

    // Appends the message of the request ([player id, words]) on the kind's
    // channel, answered on `response`; returns its id.
    int appendMessage(Kind kind, const Value& request, const std::string& response);

private:
    void removeNotifiersOfIDs(const Value& ids);
    std::string responseChannel(Kind kind, const std::string& channel) const;
};

}  // namespace hv
