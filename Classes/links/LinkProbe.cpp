/*
 * Probes one link with HEAD requests and writes what it learns into the shared LinkData record.
 * start opens the connection with the probe as its delegate, willSendRequest sees the redirects,
 * and didReceiveResponse keeps the answer that didFinishLoading judges. Finishing and failing both
 * go through end, which drops the connection and tells the owner.
 */
#include "Classes/links/LinkProbe.h"

#include "Classes/links/LinkChecker.h"
#include "Platform/Foundation/Log.h"

namespace hv {

LinkProbe::LinkProbe(std::shared_ptr<LinkData> data, Ended ended) : data_(std::move(data)), ended_(std::move(ended)) {}

LinkProbe::~LinkProbe() { cancel(); }

// The probe must already be held by a shared_ptr, because shared_from_this passes it to the
// connection as delegate.
bool LinkProbe::start(const std::string& url) {
    std::optional<URL> address = URL::create(url);
    if (!address || (address->scheme() != "http" && address->scheme() != "https")) return false;
    URLRequest request(*address);
    request.setHTTPMethod("HEAD");
    connection_ = URLConnection::create(request, shared_from_this());
    return connection_ != nullptr;
}

void LinkProbe::cancel() {
    // Dropped before the connection is cancelled, so that nothing reported during the cancelling
    // reaches the owner.
    ended_ = nullptr;
    if (auto connection = std::move(connection_)) connection->cancel();
}

// A hop whose own address is a music link is where the probe stops: the
// server plays that address, whatever it redirects to.
std::optional<URLRequest> LinkProbe::willSendRequest(URLConnection&, const URLRequest& request,
                                                     const URLResponse& redirectResponse) {
    data_->setRedirected(true);
    const std::string& hop = redirectResponse.url().absoluteString();
    if (LinkChecker::isMusicLink(hop)) {
        data_->setMusicUrl(true);
        // No length is taken from the redirect's answer; -1 is stored in its place.
        data_->setMusicLength(-1);
        data_->setFinalUrl(hop);
        return std::nullopt;
    }
    URLRequest next = request;
    next.setHTTPMethod("HEAD");
    return next;
}

void LinkProbe::didReceiveResponse(URLConnection&, const URLResponse& response) {
    response_ = response;
    data_->setUrlChecked(true);
}

void LinkProbe::didReceiveData(URLConnection& connection, const std::vector<uint8_t>& data) {
    HVLog("LinkChecker.didReceiveData: connection=%p, data=%zu bytes", static_cast<void*>(&connection), data.size());
}

void LinkProbe::didFinishLoading(URLConnection&) {
    // Music found at a redirect stands: its final address must not be overwritten here.
    if (!data_->musicUrl() && response_) {
        data_->setFinalUrl(response_->url().absoluteString());
        if (LinkChecker::isMusicLink(response_->url().absoluteString(), rawMIMEType(*response_))) {
            data_->setMusicUrl(true);
            data_->setMusicLength(response_->expectedContentLength());
        }
    }
    end(nullptr);
}

void LinkProbe::didFailWithError(URLConnection&, const ErrorPtr& error) {
    data_->setUrlChecked(true);
    if (!data_->musicUrl() && response_) data_->setFinalUrl(response_->url().absoluteString());
    data_->setCheckError(error);
    end(error);
}

void LinkProbe::end(const ErrorPtr& error) {
    connection_.reset();
    // Moved out first, so the callback runs at most once.
    if (auto ended = std::move(ended_)) ended(error);
}

// Cuts at the first semicolon, then trims blanks: " Audio/MPEG ; q=1" gives "Audio/MPEG". A
// missing or blank header gives "".
std::string LinkProbe::rawMIMEType(const URLResponse& response) {
    std::string type = response.valueForHTTPHeaderField("Content-Type").value_or("");
    type = type.substr(0, type.find(';'));
    size_t first = type.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return type.substr(first, type.find_last_not_of(" \t") - first + 1);
}

}  // namespace hv
