#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace hv {

// A range of a text or a list: location and length, in UTF-16 units for
// texts. {NotFound, 0} stands for no match and no range. Any thread; one range
// is not shared between threads without a lock.
struct Range {
    static constexpr size_t NotFound = size_t(std::numeric_limits<std::ptrdiff_t>::max());
    // As a length: "to the end of the text".
    static constexpr size_t WholeLength = std::numeric_limits<size_t>::max();

    size_t location = NotFound;
    size_t length = 0;

    static constexpr Range none() { return Range{NotFound, 0}; }
    static constexpr Range whole() { return Range{0, WholeLength}; }
    constexpr bool isNotFound() const { return location == NotFound; }
    constexpr size_t end() const { return location + length; }
    constexpr bool operator==(const Range& other) const {
        return location == other.location && length == other.length;
    }
};

}  // namespace hv
