#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hv {

// An absolute URL (NSURL), parsed once by libcurl's RFC 3986 parser. Made
// from a text, or from a reference resolved against a base URL the way
// URLWithString:relativeToURL: does ("jsonrpc.js" against the server's URL).
// A scheme followed by anything but "/" makes an opaque URL ("about:blank",
// "mailto:a@b", "hovra:http://host/a.mp3"): its text and scheme, no host
// and an empty path. Any thread: it does not change once made.
class URL {
public:
    // Nullopt for a text that is no absolute URL.
    static std::optional<URL> create(std::string_view text);
    // Nullopt when the reference cannot be resolved against base.
    static std::optional<URL> create(std::string_view reference, const URL& base);

    // The text as given (made from a text) or as resolved (made from a reference).
    const std::string& absoluteString() const { return text_; }
    // Lower case.
    const std::string& scheme() const { return scheme_; }
    // Without the brackets of an IPv6 literal.
    const std::string& host() const { return host_; }
    // The port the text names, if any.
    std::optional<int> port() const { return port_; }
    // The port named, else the scheme's (80 for http, 443 for https), else -1.
    int effectivePort() const;
    // Still percent-encoded; "/" when the text has none.
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }
    // Percent-decoded.
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }

    bool operator==(const URL& other) const { return text_ == other.text_; }
    bool operator!=(const URL& other) const { return !(*this == other); }

private:
    static std::optional<URL> opaque(std::string_view text);
    URL() = default;
    static std::optional<URL> parse(std::string_view text, const URL* base);

    std::string text_;
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::string query_;
    std::string user_;
    std::string password_;
};

}  // namespace hv
