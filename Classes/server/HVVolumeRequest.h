#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVCometdRequest.h"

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
// Persistent: its player owns it. Main thread only.
class HVVolumeRequest : public HVCometdRequest {
public:
    // nullptr unless the server's streaming connection is subscribed.
    static std::shared_ptr<HVVolumeRequest> create(HVServer* server, HVPlayer* player);

    // An absolute volume, 0 to 100.
    void setVolume(long volume);
    // A relative step, as its word: "+5", "-3".
    void step(const std::string& word);
    // The volume the server is left at once the commands under way and
    // waiting are done; none when a step follows the last volume set.
    std::optional<long> endsOn() const { return endsOn_; }
    // Stops for good: what waits is dropped.
    void cancel() override;

protected:
    using HVCometdRequest::HVCometdRequest;
    // With commands waiting, the end of an exchange sends them.
    void collect() override;

private:
    void sendWaiting();

    std::vector<Value> waiting_;
    std::optional<long> endsOn_;
};

}  // namespace hv
