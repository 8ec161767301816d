#pragma once

#include <string>
#include <string_view>

namespace hv {

// Case of the ASCII letters of a text (host names, MAC texts, language codes,
// header names); other bytes are kept as they are. Any thread.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// The first character of a UTF-8 text as a person sees it (a base letter with
// its accents, an emoji with its modifiers) in upper case, composed (NFC),
// for a letter index: "émile" and "e\u0301mile" give "É", "42" gives "4". The
// full Unicode mapping of the root locale, as the platform's upper case: "ß"
// gives "SS", "i" gives "I" whatever the device's language. "" for an empty
// text, U+FFFD when the text starts with ill-formed bytes. Any thread.
std::string uppercasedFirstCharacter(std::string_view text);

}  // namespace hv
