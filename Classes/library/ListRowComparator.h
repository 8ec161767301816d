#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// What a sort compares rows with: a copy of the ignored articles, the row
// keys in order and the string-comparison options. Any thread: the sort
// thread gets its own copy.
struct ListSortContext {
    std::vector<std::string> ignoredArticles;
    std::vector<std::string> keys;
    unsigned options = 0;
};

// What a sort reads of a row, in a dictionary of its own: the values of
// the keys and the "id" (rows without a track number order by it), texts
// and numbers as they are, anything else as its "%@" text, which is all the
// comparison reads of it. Made on the main thread, so that the sort thread
// never reads a row the main thread may write meanwhile (the main-menu tree
// merges pushed keys into the very entries its node menus show).
Value sortableCopy(const Value& row, const std::vector<std::string>& keys);
// The row's text for a key: its value when it is a text, the value's "%@"
// form otherwise, "" when it has none.
std::string rowText(const Value& row, const std::string& key);
// Leading ignored articles dropped (whole words, exact case) as long as more
// than one word remains; the words joined again with single blanks.
std::string withoutLeadingArticles(const std::string& text, const std::vector<std::string>& articles);
// The first word that is not an ignored article (the last word when all are).
std::string firstWordNotAnArticle(const std::string& text, const std::vector<std::string>& articles);
// -1, 0 or 1 by the context's keys: "tracknum" as integers (rows without one
// last, then by "id"), every other key as text under the options. Equal at
// once when the sort is cancelled.
int compareListRows(const Value& a, const Value& b, const ListSortContext& context,
                    const std::atomic<bool>* cancelled = nullptr);

}  // namespace hv
