#pragma once

#include <string>
#include <string_view>

namespace hv {

// How the fake server compares names, as a server of the family does with
// its default settings (ignored articles "The El La Los Las Le Les").
namespace FakeLibraryText {

// The name with letters of Latin-1 folded to their base letter ("É" to "E",
// "ß" to "S") and upper-cased; other characters as they are.
std::string folded(std::string_view name);
// The sort form: folded, without a leading article ("The Wall" sorts as "WALL").
std::string sortKey(std::string_view name);
// The "textkey" of a row: the first character of its sort form.
std::string textKey(std::string_view name);
// Whether every word of the term begins a word of the name, case,
// diacritics and plurals aside ("search:", "term:"): "Study" finds "Sine
// Studies", "stud" finds both; "udies" finds nothing.
bool matches(std::string_view name, std::string_view term);
// The text as it stands in the server's URLs: bytes other than letters,
// digits, "-", "." and "_" as "%XX".
std::string percentEscaped(std::string_view text);
// The text with each "%XX" of two hex digits as its byte; other "%" stay.
std::string percentUnescaped(std::string_view text);

}  // namespace FakeLibraryText

}  // namespace hv
