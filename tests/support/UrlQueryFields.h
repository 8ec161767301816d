#pragma once

#include <string>

#include "Platform/Foundation/PercentEscaping.h"

namespace hv {

// Reading back what a URL carries in its query, as its receiver would.

// The value of the query's first "name=" pair, still escaped; "<none>"
// when the query has no such pair.
inline std::string queryField(const std::string& url, const std::string& name) {
    size_t pair = url.find('?');
    while (pair != std::string::npos) {
        size_t end = url.find('&', pair + 1);
        std::string field = url.substr(pair + 1, end == std::string::npos ? std::string::npos : end - pair - 1);
        if (field.starts_with(name + "=")) return field.substr(name.size() + 1);
        pair = end;
    }
    return "<none>";
}

}  // namespace hv
