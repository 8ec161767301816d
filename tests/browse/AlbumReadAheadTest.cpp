/*
 * Checks which rows the read-ahead asks for after a row is drawn, as a table of states and
 * expected answers. A case sets the last drawn row and the frontier, draws one row, and compares
 * the rows asked and the state left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/browse/AlbumReadAhead.h"

namespace hv {
namespace {

std::vector<int> span(int from, int to) {
    std::vector<int> rows;
    // Counts from one end to the other, both included, so span(4, 0) gives 4, 3, 2, 1, 0. It can't
    // give an empty list.
    for (int row = from; from <= to ? row <= to : row >= to; row += from <= to ? 1 : -1) rows.push_back(row);
    return rows;
}

TEST(AlbumReadAheadTest, CoversAheadGoOnFromTheFrontierWhileItIsNear) {
    struct Case {
        const char* name;
        int window, lastDrawn, frontier, row, count;
        std::vector<int> asked;
        int frontierAfter;
    } cases[] = {
        {"down, the frontier near", 15, 39, 50, 40, 1000, span(50, 64), 64},
        {"down, the frontier far", 15, 39, 60, 40, 1000, span(41, 55), 55},
        {"up", 15, 6, 20, 5, 1000, span(4, 0), 0},
        {"up, the frontier near", 15, 31, 25, 30, 1000, span(25, 11), 11},
        {"the last row", 15, 98, 0, 99, 100, {}, 99},
        {"near the end", 15, 90, 0, 91, 100, span(92, 99), 99},
        {"the grid's window", 20, 0, 0, 4, 1000, span(5, 24), 24},
        // A frontier left by a longer list of another screen.
        {"a frontier past this list", 15, 4, 12, 5, 10, {}, 9},
        {"a frontier far past this list", 15, 50, 900, 8, 10, span(7, 0), 0},
        {"an empty list", 15, 0, 30, 0, 0, {}, 0},
    };
    // In the first case row 40 follows 39, so the way is down; frontier 50 is near, and 15 rows
    // from it are 50 to 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlbumReadAhead readAhead(c.window);
        readAhead.setState(c.lastDrawn, c.frontier);
        std::vector<int> asked = readAhead.rowsAfterDrawing(c.row, c.count);
        EXPECT_EQ(asked, c.asked);
        for (int row : asked) EXPECT_TRUE(row >= 0 && row < c.count) << row;
        EXPECT_EQ(readAhead.lastDrawn(), c.row);
        EXPECT_EQ(readAhead.frontier(), c.frontierAfter);
    }
}

}  // namespace
}  // namespace hv
