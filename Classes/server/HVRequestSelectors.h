#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVPlayer;
class HVJSONRPCRequest;
class Image;

// The callbacks a request delivers to its target. Main thread only.
// A JSON-RPC result, a CometD feedback (the POST's reply message for one
// message of the batch) and a list loader's page: (value, player).
using HVResultSelector = Selector<void(const Value& value, HVPlayer* player)>;
// A CometD result or push arriving on the streaming connection: the message alone.
using HVMessageSelector = Selector<void(const Value& message)>;
// Every failure: the error text and the request (nullptr where only the
// text is passed).
using HVErrorSelector = Selector<void(const std::string& text, HVJSONRPCRequest* request)>;
// An image loader's result: the image, or nullptr when the data was no image.
using HVImageSelector = Selector<void(const std::shared_ptr<Image>& image)>;

}  // namespace hv
