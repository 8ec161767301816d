#pragma once

#include <curl/curl.h>

#include <string>

namespace hv {

// Owns the list of header lines curl takes as CURLOPT_HTTPHEADER and frees
// it with the owner; the easy handle it is set on must be cleaned up first.
// Used on one thread at a time, as the handle it belongs to.
class CurlHeaderList {
public:
    CurlHeaderList() = default;
    ~CurlHeaderList();
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    // False when curl could not copy the line; the list stays as it was.
    bool append(const std::string& line);
    // nullptr while empty.
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

}  // namespace hv
