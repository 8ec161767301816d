#pragma once

#include <string_view>

namespace hv {

// The option bits of the platform's string comparison, with its values: the
// lists store and pass them as plain numbers (705, 129, 193).
enum StringCompareOption : unsigned {
    CaseInsensitiveCompare = 1,
    NumericCompare = 64,           // digit runs by value: "file2" < "file10"
    DiacriticInsensitiveCompare = 128,
    ForcedOrderingCompare = 512,   // texts equal under the other options still get an order
};

// -1, 0 or 1 as a sorts before, with or after b (UTF-8 texts). Ill-formed
// bytes never fail: collation reads them as U+FFFD, the literal order and the
// last tie-break take them as they are. Bits other than the four above are
// ignored.
//
// With none of the case, digit and diacritic bits the comparison is literal,
// by UTF-16 unit as the platform's literal compare: code point order except
// that characters beyond U+FFFF (surrogate pairs) sort before U+E000..U+FFFF.
// With any of them it is the Unicode collation of the root locale (the same
// order on every device, whatever its language), at a strength that follows
// the bits: case- and diacritic-insensitive compare base letters only,
// case-insensitive alone also weighs accents, diacritic-insensitive alone
// weighs base letters and case, digits alone weighs everything. Forced
// ordering breaks a tie by a full collation (base letters, accents, case)
// and then literally, so only identical texts compare 0.
//
// Any thread; each thread keeps its own collators, opened on first use.
int compareStrings(std::string_view a, std::string_view b, unsigned options);

}  // namespace hv
