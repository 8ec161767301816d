#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

class FBRequest;

// What one API request tells while it loads and when it ends; every call
// is optional.
class FBRequestDelegate {
public:
    virtual ~FBRequestDelegate() = default;
    virtual void requestLoading(FBRequest&) {}
    virtual void requestDidReceiveResponse(FBRequest&, const URLResponse&) {}
    virtual void requestDidLoadRawResponse(FBRequest&, const std::vector<uint8_t>&) {}
    // The parsed reply: a dictionary or array, or the raw bytes as data
    // when they are no JSON.
    virtual void requestDidLoad(FBRequest&, const Value& /*result*/) {}
    virtual void requestDidFailWithError(FBRequest&, const Error&) {}
};

}  // namespace hv
