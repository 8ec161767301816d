#include "CurlHeaderList.h"

namespace hv {

CurlHeaderList::~CurlHeaderList() { curl_slist_free_all(list_); }

bool CurlHeaderList::append(const std::string& line) {
    // On failure curl returns nullptr and leaves the old list alone.
    curl_slist* longer = curl_slist_append(list_, line.c_str());
    if (!longer) return false;
    list_ = longer;
    return true;
}

}  // namespace hv
