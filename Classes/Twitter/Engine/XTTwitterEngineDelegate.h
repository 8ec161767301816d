#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Image/Image.h"

namespace hv {

// What the REST client tells its delegate, each call tagged with the
// identifier the request's operation returned. Every call is optional: the
// defaults do nothing. For one request, requestSucceeded or requestFailed
// comes first, then the typed delivery (arrays of dictionaries, as the
// service sent them), and connectionFinished last. Main thread only.
class XTTwitterEngineDelegate {
public:
    virtual ~XTTwitterEngineDelegate() = default;

    virtual void requestSucceeded(const std::string& /*connectionIdentifier*/) {}
    // Domain "HTTP" with the status as code, or the transport's error.
    virtual void requestFailed(const std::string& /*connectionIdentifier*/, const ErrorPtr& /*error*/) {}
    virtual void statusesReceived(const Value& /*statuses*/, const std::string& /*connectionIdentifier*/) {}
    virtual void userInfoReceived(const Value& /*userInfo*/, const std::string& /*connectionIdentifier*/) {}
    virtual void directMessagesReceived(const Value& /*messages*/, const std::string& /*connectionIdentifier*/) {}
    virtual void miscInfoReceived(const Value& /*miscInfo*/, const std::string& /*connectionIdentifier*/) {}
    virtual void searchResultsReceived(const Value& /*searchResults*/, const std::string& /*connectionIdentifier*/) {}
    // nullptr when the bytes are no picture.
    virtual void imageReceived(const std::shared_ptr<Image>& /*image*/, const std::string& /*connectionIdentifier*/) {}
    virtual void connectionFinished(const std::string& /*connectionIdentifier*/) {}
};

}  // namespace hv
