#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVCometdRequest.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

// The volume commands of one player, one exchange at a time. Two POSTs
// under way at once travel on two connections and may reach the server in
// either order, so a drag could leave the player at a volume the finger
// passed; here a command made while an exchange runs waits for its end
// (answered or failed), and the server takes the commands in the order
// they were made. An absolute volume takes the place of every command
// waiting before it, which it decides anyway; a relative step joins them,
// so no step is lost and none passes a volume set before it. What waits
// goes out together, in that order, in one POST. Each command carries
// "hovra:1", which marks the volume changes this program made itself.
//
// A connection that drops without a reset (a roaming network, a host that
// hangs) would end its exchange only at the URL request's time-out: an
// exchange unanswered after kLongestWait, or one begun before the server's
// streaming connection reconnected, is abandoned, and what is made later
// goes out at once on a fresh one. Whether the server took the abandoned
// exchange is unknown, and its connection is closed by the fresh one, so a
// step after it could only be taken from the wrong volume: the fresh
// exchange sets the volume the player shows instead, which is right
// whether the abandoned one was taken or not (a set repeated is harmless,
// a step repeated or lost is not). An abandoned exchange that fails later
// sends the shown volume in the same way. A player without a precise
// volume shows no volume to set: its steps go out as they were made.
// Persistent: its player owns it. Main thread only.
class HVVolumeRequest : public HVCometdRequest {
public:
    // The longest an exchange keeps the commands made after it waiting.
    static constexpr TimeInterval kLongestWait = 3.0;

    // nullptr unless the server's streaming connection is subscribed.
    static std::shared_ptr<HVVolumeRequest> create(HVServer* server, HVPlayer* player);

    // An absolute volume, 0 to 100.
    void setVolume(long volume);
    // A relative step, as its word ("+5", "-3"), and the volume the player
    // shows after it: none when it keeps no precise volume.
    void step(const std::string& word, std::optional<long> shows);
    // The volume the server is left at once the commands under way and
    // waiting are done; none when a step follows the last volume set.
    std::optional<long> endsOn() const { return endsOn_; }
    // An exchange is under way and still waited for: what it and the
    // commands waiting behind it end on decides the volume.
    bool awaitsAnswer() const { return answerDue_.isPending(); }
    // The exchange under way is abandoned: what waits goes out now, and
    // what is made later at once.
    void stopWaiting();
    // Stops for good: what waits is dropped.
    void cancel() override;

    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;

protected:
    HVVolumeRequest(HVServer* server, HVPlayer* player);
    // With commands waiting, the end of an exchange sends them.
    void collect() override;

private:
    void sendOrWait();
    void sendWaiting();
    bool canSendWaiting() const;
    // After an abandoned exchange, the volume shown in place of what waits.
    void setShownVolumeInstead();

    std::vector<Value> waiting_;
    std::optional<long> endsOn_;
    // The volume the player shows once the commands made are done, when it
    // keeps a precise one.
    std::optional<long> shows_;
    // The exchange under way was abandoned: whether the server took it is unknown.
    bool abandoned_ = false;
    // Pending while the exchange under way is waited for.
    TimerEvent answerDue_;
};

}  // namespace hv
