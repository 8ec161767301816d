/*
 * Sends one API call and hands its reply to a delegate. connect() builds the request from the
 * address, method and parameters and starts a connection, whose events come back through Loader.
 * The reply collects in responseText_ until the connection finishes; it is then parsed and reaches
 * the delegate as a result or an error. endConnection() clears the state of a connection before a
 * new one starts and before a result is reported, so a request can be connected again.
 */
#include "Classes/FBRequest/FBRequest.h"

#include "Classes/FBRequest/FacebookErrorDomain.h"
#include "Classes/JSON/ZBJSON.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Image/Image.h"
#include "Platform/Net/URLError.h"
#include "Platform/UI/CairoSurface.h"

namespace hv {

namespace {

// A value that is neither a file nor text by these two tests is left out of both the address and
// the body.
bool fbRequestIsFile(const Value& value) { return value.isData() || value.objectAs<Image>() != nullptr; }

bool fbRequestIsText(const Value& value) { return value.isString() || value.isNumber(); }

void fbRequestAppend(std::vector<uint8_t>& body, const std::string& text) {
    body.insert(body.end(), text.begin(), text.end());
}

// Call this for values that pass fbRequestIsFile(): anything else has no image to dereference.
std::vector<uint8_t> fbRequestFileBytes(const Value& value) {
    if (value.isData()) return value.bytes();
    return CairoSurface(*value.objectAs<Image>()).pngData();
}

// The first matching key decides the code: "error" gives the general one even when "error_code" is
// there too. The whole reply becomes the error's user info, so the delegate can read the details.
ErrorPtr fbRequestReplyError(const Value& reply) {
    if (reply.objectForKey("error")) return FBRequest::formError(kFacebookGeneralErrorCode, reply);
    if (Value code = reply.objectForKey("error_code")) return FBRequest::formError(code.longLongValue(), reply);
    if (reply.objectForKey("error_msg") || reply.objectForKey("error_reason"))
        return FBRequest::formError(kFacebookGeneralErrorCode, reply);
    return nullptr;
}

}  // namespace

// The connection's delegate: hands its events to the request while it
// still exists.
class FBRequest::Loader : public URLConnectionDelegate {
public:
    explicit Loader(std::weak_ptr<FBRequest> request) : request_(std::move(request)) {}

    void didReceiveResponse(URLConnection&, const URLResponse& response) override {
        if (auto request = request_.lock()) request->didReceiveResponse(response);
    }
    void didReceiveData(URLConnection&, const std::vector<uint8_t>& data) override {
        if (auto request = request_.lock()) request->didReceiveData(data);
    }
    void didFinishLoading(URLConnection&) override {
        if (auto request = request_.lock()) request->didFinishLoading();
    }
    void didFailWithError(URLConnection&, const ErrorPtr& error) override {
        if (auto request = request_.lock()) request->didFail(*error);
    }

private:
    // Weak because the request owns this loader through loader_; a shared pointer back would keep
    // both alive for good.
    std::weak_ptr<FBRequest> request_;
};

// Hands out a shared_ptr because connect() and the connection's handlers call shared_from_this(),
// which throws for an object no shared_ptr owns.
std::shared_ptr<FBRequest> FBRequest::getRequestWithParams(Value params, std::string httpMethod,
                                                           std::weak_ptr<FBRequestDelegate> delegate,
                                                           std::string url) {
    return std::shared_ptr<FBRequest>(
        new FBRequest(std::move(params), std::move(httpMethod), std::move(delegate), std::move(url)));
}

// Parameters that are no dictionary are replaced by an empty one, so the loops over entries() have
// something to walk.
FBRequest::FBRequest(Value params, std::string httpMethod, std::weak_ptr<FBRequestDelegate> delegate,
                     std::string url)
    : delegate_(std::move(delegate)),
      url_(std::move(url)),
      httpMethod_(std::move(httpMethod)),
      params_(params.isDictionary() ? std::move(params) : Value::dictionary()) {}

FBRequest::~FBRequest() { endConnection(); }

std::string FBRequest::serializeURL(const std::string& baseUrl, const Value& params, const std::string& httpMethod) {
    std::string pairs;
    for (const auto& [name, value] : params.entries()) {
        if (fbRequestIsFile(value)) {
            if (httpMethod == "GET") HVLogLine("can not use GET to upload a file");
            continue;
        }
        if (!fbRequestIsText(value)) continue;
        // The "&" depends on what has been written, not on the position, so a skipped file leaves
        // no stray separator. For "page?a=1" and a parameter q of "x&y" the result is
        // "page?a=1&q=x%26y".
        pairs += (pairs.empty() ? "" : "&") + name.stringValue() + "=" + percentEscapedComponent(value.stringValue());
    }
    if (pairs.empty()) return baseUrl;
    return baseUrl + (baseUrl.find('?') == std::string::npos ? "?" : "&") + pairs;
}

std::vector<uint8_t> FBRequest::generatePostBody() const {
    std::vector<uint8_t> body;
    // Ends one part and opens the next, which is why the first boundary is written on its own
    // without the leading line break.
    const std::string separator = std::string("\r\n--") + kStringBoundary + "\r\n";
    fbRequestAppend(body, std::string("--") + kStringBoundary + "\r\n");
    for (const auto& [name, value] : params_.entries()) {
        if (!fbRequestIsText(value)) continue;
        fbRequestAppend(body, "Content-Disposition: form-data; name=\"" + name.stringValue() + "\"\r\n\r\n");
        fbRequestAppend(body, value.stringValue());
        fbRequestAppend(body, separator);
    }
    // A second pass over the same parameters, so that the text parts all come before the files.
    for (const auto& [name, value] : params_.entries()) {
        if (!fbRequestIsFile(value)) continue;
        fbRequestAppend(body, "Content-Disposition: form-data; filename=\"" + name.stringValue() + "\"\r\n");
        fbRequestAppend(body, value.isData() ? "Content-Type: content/unknown\r\n\r\n" : "Content-Type: image/png\r\n\r\n");
        std::vector<uint8_t> bytes = fbRequestFileBytes(value);
        body.insert(body.end(), bytes.begin(), bytes.end());
        fbRequestAppend(body, separator);
    }
    return body;
}

URLRequest FBRequest::urlRequest() const {
    std::string address = serializeURL(url_, params_, httpMethod_);
    // The request needs some URL and this method cannot report a failure, so text that does not
    // parse is replaced by a blank page.
    auto url = URL::create(address);
    URLRequest request(url ? *url : URL::create("about:blank").value(), kTimeoutInterval);
    request.setOverallTimeoutInterval(kTimeoutInterval);
    request.setMaximumBodyLength(kLargestReply);
    request.setHTTPMethod(httpMethod_);
    request.setValue(kUserAgent, "User-Agent");
    if (httpMethod_ == "POST") {
        // The boundary named here must be the one generatePostBody() writes, or the server cannot
        // split the body.
        request.setValue(std::string("multipart/form-data; boundary=") + kStringBoundary, "Content-Type");
        request.setHTTPBody(generatePostBody());
    }
    return request;
}

void FBRequest::connect() {
    // The delegate may drop the request inside its callbacks; this reference keeps it alive to the
    // end of the method.
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->requestLoading(*this);
    // A second connect() cancels the first connection and discards what it had received.
    endConnection();
    URLRequest request = urlRequest();
    loader_ = std::make_shared<Loader>(weak_from_this());
    connection_ = URLConnection::create(request, loader_);
    if (!connection_) {
        loader_.reset();
        // The address is built again for the error, because the request itself may hold the blank
        // page.
        failWithError(*URLError::make(URLError::UnsupportedURL, serializeURL(url_, params_, httpMethod_)));
    }
}

void FBRequest::didReceiveResponse(const URLResponse& response) {
    // Another response on the same connection starts the reply afresh instead of adding to the
    // earlier bytes.
    responseText_.clear();
    if (auto delegate = delegate_.lock()) delegate->requestDidReceiveResponse(*this, response);
}

void FBRequest::didReceiveData(const std::vector<uint8_t>& data) {
    responseText_.insert(responseText_.end(), data.begin(), data.end());
}

void FBRequest::didFinishLoading() {
    auto self = shared_from_this();
    // Taken out before endConnection(), which empties the buffer. As a local, the reply also
    // survives a delegate that calls connect() again from its callback.
    std::vector<uint8_t> reply = std::move(responseText_);
    endConnection();
    handleResponseData(reply);
}

void FBRequest::didFail(const Error& error) {
    auto self = shared_from_this();
    endConnection();
    failWithError(error);
}

FBRequest::ParsedReply FBRequest::parseJsonResponse(const std::vector<uint8_t>& data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // The bare words are matched as the whole text before any JSON parsing: "true" becomes a
    // dictionary with a result, and "false" becomes an error.
    if (text == "true") return {Value::dictionary({{"result", "true"}}), nullptr};
    if (text == "false")
        return {Value(), formError(kFacebookGeneralErrorCode,
                                   Value::dictionary({{"error_msg", "This operation can not be completed"}}))};
    Value reply = ZBJSON().objectWithString(text);
    if (reply.isArray()) return {reply, nullptr};
    // Neither a result nor an error: handleResponseData() takes this as plain text and passes on
    // the raw bytes.
    if (!reply.isDictionary()) return {};
    if (ErrorPtr error = fbRequestReplyError(reply)) return {Value(), error};
    return {reply, nullptr};
}

ErrorPtr FBRequest::formError(int64_t code, const Value& userInfo) {
    return std::make_shared<Error>(kFacebookErrorDomain, code, userInfo);
}

void FBRequest::handleResponseData(const std::vector<uint8_t>& data) {
    // Held for the whole method, so the delegate cannot vanish between the raw reply and the
    // parsed one; with no delegate the parsing is skipped.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->requestDidLoadRawResponse(*this, data);
    ParsedReply parsed = parseJsonResponse(data);
    if (parsed.error) {
        failWithError(*parsed.error);
        return;
    }
    // A reply the API gives as plain text reaches the delegate as it came.
    delegate->requestDidLoad(*this, parsed.result ? parsed.result : Value::data(data));
}

void FBRequest::failWithError(const Error& error) {
    if (auto delegate = delegate_.lock()) delegate->requestDidFailWithError(*this, error);
}

// Also runs from the destructor and when nothing is connected, hence the test before cancel().
void FBRequest::endConnection() {
    loader_.reset();
    if (connection_) connection_->cancel();
    connection_.reset();
    responseText_.clear();
}

}  // namespace hv
