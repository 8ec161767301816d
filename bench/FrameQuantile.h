#pragma once

#include <algorithm>
#include <vector>

namespace hv {

// The frame time (in ms) below which the quantile of the sorted frame
// times (in seconds) lies; 1.0 gives the slowest, 0 for no frames.
inline double frameQuantileMs(const std::vector<double>& sortedFrames, double quantile) {
    if (sortedFrames.empty()) return 0;
    return sortedFrames[std::min(sortedFrames.size() - 1, size_t(double(sortedFrames.size()) * quantile))] * 1000;
}

}  // namespace hv
