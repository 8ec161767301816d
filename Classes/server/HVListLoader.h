#pragma once

#include <memory>
#include <string>

#include "Classes/server/HVJSONRPCRequest.h"

namespace hv {

// A list query paged over JSON-RPC: the first command, then, while fewer
// items than the reported count were read, the further command with the
// start filled in, each sent as soon as the previous reply arrived. The
// action receives each reply's "result" dictionary with the player.
// Persistent. Main thread only.
class HVListLoader : public HVJSONRPCRequest {
public:
    static std::shared_ptr<HVListLoader> initWithServer(HVServer* server, HVPlayer* player);

    // The first command as JSON text; the further command's text with "%d"
    // where the start goes ("" for none).
    void setFirstCommand(const std::string& first, const std::string& more);
    void setCountKey(const std::string& countKey, const std::string& loopKey);
    // From the first command, with the current server and player.
    void startLoading();
    int hasRead() const { return hasRead_; }

protected:
    HVListLoader(HVServer* server, HVPlayer* player);
    void connectionDidFinishLoading(URLConnection& connection) override;

private:
    std::string firstLoaderString_;
    std::string loadMoreString_;
    std::string loopKey_;
    std::string countKey_;
    int hasRead_ = 0;
};

}  // namespace hv
