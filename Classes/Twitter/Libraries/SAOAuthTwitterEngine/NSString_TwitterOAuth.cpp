/*
 * Checks text byte by byte for ASCII digits, without regard to locale.
 */
#include "Classes/Twitter/Libraries/SAOAuthTwitterEngine/NSString_TwitterOAuth.h"

#include <algorithm>

namespace hv {

bool oauthtwitter_isNumeric(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace hv
