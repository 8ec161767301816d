/*
 * Works out which list rows to ask covers for next, from the scrolling direction and the frontier
 * left by the previous call, which each call then moves.
 */
#include "AlbumReadAhead.h"

#include <algorithm>

namespace hv {

std::vector<int> AlbumReadAhead::rowsAfterDrawing(int row, int count) {
    bool down = row > lastDrawn_;
    lastDrawn_ = row;
    int start = 0;
    int end = 0;
    if (down) {
        // With a window of 15 and 100 rows, drawing row 2 after row 1 with the frontier at 16
        // gives rows 16 to 30.
        start = frontier_ > row && frontier_ - row < window_ ? frontier_ : row + 1;
        end = std::min(start + window_ - 1, count - 1);
    } else {
        start = frontier_ < row && row - frontier_ < window_ ? frontier_ : row - 1;
        end = std::max(start - window_ + 1, 0);
    }
    frontier_ = end;
    std::vector<int> rows;
    int step = down ? 1 : -1;
    for (int at = start; down ? at <= end : at >= end; at += step) {
        if (at >= 0 && at < count) rows.push_back(at);
    }
    return rows;
}

}  // namespace hv
