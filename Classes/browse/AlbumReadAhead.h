#pragma once

#include <vector>

namespace hv {

// Which covers to ask for ahead of a drawn row: up to a window of rows
// beyond it in the direction of scrolling, going on from the last row asked
// for (the frontier) while that is less than a window away. The pair is
// shared by the album screens of one kind and outlives their lists, so the
// rows are kept inside the list being drawn. Main thread only.
class AlbumReadAhead {
public:
    explicit AlbumReadAhead(int window) : window_(window) {}

    // The list rows, in order, to ask for after drawing the row of a list
    // of count rows.
    std::vector<int> rowsAfterDrawing(int row, int count);

    int lastDrawn() const { return lastDrawn_; }
    int frontier() const { return frontier_; }
    void setState(int lastDrawn, int frontier) {
        lastDrawn_ = lastDrawn;
        frontier_ = frontier;
    }

private:
    int window_;
    int lastDrawn_ = 0;
    int frontier_ = 0;
};

}  // namespace hv
