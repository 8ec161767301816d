#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/FBRequest/FBRequestDelegate.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URLConnection.h"

namespace hv {

// One call to the Facebook Graph or REST API: its parameters go into the
// URL (for POST as well, which also sends them as a multipart body with
// the files), and the reply is read as JSON: a result, or an error of
// kFacebookErrorDomain. A request that goes away cancels its connection
// and tells nothing more. Main thread only.
class FBRequest : public std::enable_shared_from_this<FBRequest> {
public:
    static constexpr const char* kUserAgent = "FacebookConnect";
    static constexpr const char* kStringBoundary = "0y7mzZki3bNNnTleBmbtLpZsPgGGbkHUFkmx7g5q";
    // The whole call's time, however the reply trickles.
    static constexpr TimeInterval kTimeoutInterval = 180.0;
    // The longest reply read: the API's JSON is far shorter; past it the
    // request fails.
    static constexpr uint64_t kLargestReply = 8 * 1024 * 1024;

    // params: a dictionary whose values are texts (numbers count as their
    // text), data (Value::data) or images (an Image object).
    static std::shared_ptr<FBRequest> getRequestWithParams(Value params, std::string httpMethod,
                                                           std::weak_ptr<FBRequestDelegate> delegate,
                                                           std::string url);
    ~FBRequest();
    FBRequest(const FBRequest&) = delete;
    FBRequest& operator=(const FBRequest&) = delete;

    // The base URL, "?" (or "&" when it has a query already) and the text
    // parameters, each value percent-escaped; files are left out.
    static std::string serializeURL(const std::string& baseUrl, const Value& params,
                                    const std::string& httpMethod = "GET");

    void connect();
    bool loading() const { return connection_ != nullptr; }

    // Each text parameter, then each file, as form-data parts after the
    // boundary line, each followed by the separator.
    std::vector<uint8_t> generatePostBody() const;

    struct ParsedReply {
        Value result;    // nil when the reply failed or is no JSON array or dictionary
        ErrorPtr error;  // nullptr when it did not fail
    };
    static ParsedReply parseJsonResponse(const std::vector<uint8_t>& data);
    static ErrorPtr formError(int64_t code, const Value& userInfo);

    const std::string& url() const { return url_; }
    const std::string& httpMethod() const { return httpMethod_; }
    const Value& params() const { return params_; }
    // What the connection is sending (tests).
    const URLConnection* connection() const { return connection_.get(); }

private:
    class Loader;

    FBRequest(Value params, std::string httpMethod, std::weak_ptr<FBRequestDelegate> delegate, std::string url);
    URLRequest urlRequest() const;
    void didReceiveResponse(const URLResponse& response);
    void didReceiveData(const std::vector<uint8_t>& data);
    void didFinishLoading();
    void didFail(const Error& error);
    void handleResponseData(const std::vector<uint8_t>& data);
    void failWithError(const Error& error);
    void endConnection();

    std::weak_ptr<FBRequestDelegate> delegate_;
    std::string url_;
    std::string httpMethod_;
    Value params_;
    std::shared_ptr<URLConnection> connection_;
    std::shared_ptr<Loader> loader_;
    std::vector<uint8_t> responseText_;
};

}  // namespace hv
