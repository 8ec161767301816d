/*
 * Steps through matches while tracking where the previous one ended, from which piece and rest are
 * computed.
 */
#include "RKLMatchScanner.h"

namespace hv {

RKLMatchScanner::RKLMatchScanner(RKLCachedRegex& regex, bool splitting)
    : regex_(regex), splitting_(splitting), previousEnd_(regex.setRange().location) {}

bool RKLMatchScanner::next(UErrorCode& status) {
    if (started_ && match_.isNotFound()) return false;
    if (started_) previousEnd_ = match_.end();
    // Splitting "ab" on an empty pattern passes over the match at 0, then gives the pieces {0,1}
    // and {1,1} and an empty rest.
    do {
        match_ = started_ ? regex_.nextMatch(status) : regex_.firstMatch(status);
        started_ = true;
        if (U_FAILURE(status)) match_ = Range::none();
        if (match_.isNotFound()) return false;
    } while (splitting_ && match_.length == 0 && match_.location == previousEnd_);
    return true;
}

Range RKLMatchScanner::piece() const { return Range{previousEnd_, match_.location - previousEnd_}; }

Range RKLMatchScanner::rest() const {
    size_t start = match_.isNotFound() ? previousEnd_ : match_.end();
    return Range{start, regex_.setRange().end() - start};
}

}  // namespace hv
