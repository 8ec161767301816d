#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/JSON/ZbJsonBase.h"

namespace hv {

using Trace = std::vector<std::pair<int64_t, std::string>>;

// The trace as (code, text) pairs, innermost cause first.
inline Trace traceOf(const ZbJsonBase& component) {
    Trace trace;
    for (const auto& error : component.errorTrace()) trace.emplace_back(error->code(), error->localizedDescription());
    return trace;
}

// A heap copy of exactly the text's bytes with nothing after them, so that a
// read past the end shows under AddressSanitizer.
class ExactBytes {
public:
    explicit ExactBytes(std::string_view text) : size_(text.size()), bytes_(new char[text.size() ? text.size() : 1]) {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    std::string_view view() const { return std::string_view(bytes_.get(), size_); }

private:
    size_t size_;
    std::unique_ptr<char[]> bytes_;
};

inline std::string nestedArrays(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

}  // namespace hv
