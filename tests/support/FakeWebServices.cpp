/*
 * Answers HTTP requests from scripted replies: route() tries the shortener's path first, then the
 * pages, then the probe answers, and returns false for a path none of them knows. The scripting
 * methods write the state that route() reads, both under mutex_. A silent path leaves its
 * connection unanswered in held_ until answerHeld() writes to it.
 */
#include "tests/support/FakeWebServices.h"

#include "Classes/JSON/NSObject_ZBJSON.h"

namespace hv {

namespace {

std::string fakeWebHead(const FakeProbeAnswer& answer) {
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Fake\r\n";
    if (!answer.contentType.empty()) head += "Content-Type: " + answer.contentType + "\r\n";
    if (answer.contentLength) head += "Content-Length: " + std::to_string(*answer.contentLength) + "\r\n";
    if (!answer.location.empty()) head += "Location: " + answer.location + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

std::string fakeWebQueryValue(const std::string& target, const std::string& name) {
    size_t query = target.find('?');
    if (query == std::string::npos) return "";
    // The added '&' lets the first pair match like the later ones, so that "longUrl" is not found
    // inside "xlongUrl".
    std::string pairs = "&" + target.substr(query + 1);
    size_t at = pairs.find("&" + name + "=");
    if (at == std::string::npos) return "";
    // For "?longUrl=abc&x=1" the match is at 0, start is 0 + 7 + 2 = 9 and the next '&' is at 12,
    // which leaves "abc". Without a later '&' the length is oversized and substr stops at the end.
    size_t start = at + name.size() + 2;
    return pairs.substr(start, pairs.find('&', start) - start);
}

}  // namespace

FakeWebServices::FakeWebServices() {
    server_.setHttpRouter([this](FakeHttpConnection& connection, const FakeHttpRequest& request) {
        return route(connection, request);
    });
}

bool FakeWebServices::start(uint16_t port) { return server_.start(port); }

void FakeWebServices::stop() { server_.stop(); }

std::string FakeWebServices::baseAddress() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::string FakeWebServices::url(const std::string& path) const { return baseAddress() + path; }

void FakeWebServices::answer(const std::string& path, const FakeProbeAnswer& answer) {
    std::lock_guard lock(mutex_);
    // A later answer for the path replaces the earlier one, but a page on the same path still wins
    // in route().
    answers_[path] = answer;
}

void FakeWebServices::redirect(const std::string& path, const std::string& toPath, int status) {
    FakeProbeAnswer hop;
    hop.status = status;
    // The port is read now, so the server has to be listening before redirects are scripted.
    hop.location = url(toPath);
    // answer() takes mutex_ itself; holding it here would deadlock, as the mutex is not recursive.
    answer(path, hop);
}

void FakeWebServices::redirectChain(const std::vector<std::string>& paths, const FakeProbeAnswer& last) {
    // Writing i + 1 < size() keeps an empty list from wrapping round. With {a, b, c}, a leads to
    // b, b to c, and c answers last; a single path gets last at once.
    for (size_t i = 0; i + 1 < paths.size(); ++i) redirect(paths[i], paths[i + 1]);
    if (!paths.empty()) answer(paths.back(), last);
}

void FakeWebServices::loop(const std::string& pathA, const std::string& pathB) {
    redirect(pathA, pathB);
    redirect(pathB, pathA);
}

void FakeWebServices::silence(const std::string& path) {
    FakeProbeAnswer silent;
    silent.silent = true;
    answer(path, silent);
}

void FakeWebServices::page(const std::string& path, const std::string& html) {
    std::lock_guard lock(mutex_);
    pages_[path] = html;
}

void FakeWebServices::scriptShortener(FakeShortenerReply reply, const std::string& shortUrl) {
    std::lock_guard lock(mutex_);
    shortenerReply_ = reply;
    shortUrl_ = shortUrl;
}

size_t FakeWebServices::answerHeld(const std::string& path, const FakeProbeAnswer& answer) {
    size_t answered = 0;
    // The work captures locals by reference and answered is read right after, so this relies on
    // runOnServer returning once the work is done.
    server_.runOnServer([&] {
        std::lock_guard lock(mutex_);
        auto [first, last] = held_.equal_range(path);
        for (auto it = first; it != last; ++it) {
            auto connection = it->second.lock();
            // A connection that has gone is not counted, though its entry is erased below with the
            // rest.
            if (!connection || connection->isClosed()) continue;
            connection->write(fakeWebHead(answer));
            connection->closeWhenFlushed();
            ++answered;
        }
        // Erased so that a second call does not answer the same requests again.
        held_.erase(first, last);
    });
    return answered;
}

bool FakeWebServices::waitForRequests(size_t count, TimeInterval timeout) {
    return server_.waitFor([this, count] { return requestCount() >= count; }, timeout);
}

// True means the request is taken care of, even when nothing has been written yet, as on a silent
// path.
bool FakeWebServices::route(FakeHttpConnection& connection, const FakeHttpRequest& request) {
    std::lock_guard lock(mutex_);
    if (request.path == ShortenerPath) {
        if (shortenerReply_ == FakeShortenerReply::Dropped) {
            connection.close();
        } else {
            connection.write(shortenerReply(request));
            connection.closeWhenFlushed();
        }
        return true;
    }
    if (auto page = pages_.find(request.path); page != pages_.end()) {
        // HEAD gets no body, yet the Content-Length below still gives the size of the whole page.
        std::string body = request.method == "HEAD" ? "" : page->second;
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                         std::to_string(page->second.size()) + "\r\nConnection: close\r\n\r\n" + body);
        connection.closeWhenFlushed();
        return true;
    }
    auto found = answers_.find(request.path);
    if (found == answers_.end()) return false;
    if (found->second.silent) {
        // held_ keeps a weak pointer, so waiting here does not keep a closed connection alive.
        held_.emplace(request.path, connection.shared_from_this());
        return true;
    }
    connection.write(fakeWebHead(found->second));
    connection.closeWhenFlushed();
    return true;
}

// route() calls this with mutex_ held, which guards shortenerReply_ and shortUrl_; locking it
// again here would deadlock.
std::string FakeWebServices::shortenerReply(const FakeHttpRequest& request) const {
    std::string longUrl = fakeWebQueryValue(request.target, "longUrl");
    auto json = [](int status, const std::string& body) {
        return FakeMusicServer::httpResponse(status, "application/json; charset=utf-8", body);
    };
    auto success = [&](const std::string& shortUrl) {
        Value data = Value::dictionary({{"url", shortUrl}, {"long_url", longUrl}, {"hash", "hovra1"}, {"new_hash", 0}});
        return json(200, JSONRepresentation(Value::dictionary({{"status_code", 200}, {"status_txt", "OK"}, {"data", data}}))
                              .value_or(""));
    };
    switch (shortenerReply_) {
    case FakeShortenerReply::Success: return success(shortUrl_);
    case FakeShortenerReply::EmptyUrl: return success("");
    case FakeShortenerReply::ErrorText:
        // The HTTP status is 200 while the body says 500, so a client notices the error by reading
        // the body.
        return json(200, "{\"status_code\":500,\"status_txt\":\"INVALID_URI\",\"error\":\"INVALID_URI\",\"data\":[]}");
    case FakeShortenerReply::Array: return json(200, "[\"" + shortUrl_ + "\"]");
    case FakeShortenerReply::NotJson: return json(200, "<html>Bad Gateway</html>");
    case FakeShortenerReply::ServerError: return json(500, "{\"status_code\":500}");
    // route() closes the connection for Dropped before it would come here, so the empty text below
    // is not sent.
    case FakeShortenerReply::Dropped: break;
    }
    return "";
}

}  // namespace hv
