#pragma once

#include "Classes/RegexKitLite/RKLCachedRegex.h"

namespace hv {

// Walks the matches of a pattern over its set range, one after another: each
// search begins where the previous match ended (ICU steps past an empty
// match). When splitting, an empty match lying exactly at the end of the
// previous match (at first, at the start of the range) is searched past, so
// the pieces between matches are never made of nothing twice. One thread at a
// time, as its pattern (see RKLCachedRegex).
class RKLMatchScanner {
public:
    RKLMatchScanner(RKLCachedRegex& regex, bool splitting);

    // Moves to the next match; false when there is none or status failed.
    bool next(UErrorCode& status);
    Range match() const { return match_; }
    // The text between the previous match (at first, the range's start) and
    // the current match.
    Range piece() const;
    // The text after the last match found, to the end of the range.
    Range rest() const;

private:
    RKLCachedRegex& regex_;
    bool splitting_;
    bool started_ = false;
    size_t previousEnd_;
    Range match_ = Range::none();
};

}  // namespace hv
