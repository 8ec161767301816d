/*
 * Compares list rows key by key and supplies the text helpers for it. sortableCopy makes the
 * reduced rows a sort works on; compareListRows walks the context's keys and returns the first
 * difference, reading texts through rowText and withoutLeadingArticles. firstWordNotAnArticle
 * serves letter indexes instead of sorting.
 */
#include "Classes/library/ListRowComparator.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/Foundation/StringComparison.h"

namespace hv {

namespace {

// Splits at single blanks, so two blanks in a row yield an empty word. Even an empty text yields
// one word, which lets firstWordNotAnArticle call back() on the result.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> split;
    size_t start = 0;
    for (;;) {
        size_t blank = text.find(' ', start);
        split.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return split;
        start = blank + 1;
    }
}

bool isArticle(const std::string& word, const std::vector<std::string>& articles) {
    return std::find(articles.begin(), articles.end(), word) != articles.end();
}

// Reads the digits at the start: "7/12" gives 7, and a text without leading digits gives 0.
long long leadingInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Compares instead of subtracting, as a difference could overflow.
int compareNumbers(long long a, long long b) { return a < b ? -1 : a > b ? 1 : 0; }

int compareTrackNumbers(const Value& a, const Value& b) {
    bool aHas = bool(a.objectForKey("tracknum"));
    bool bHas = bool(b.objectForKey("tracknum"));
    if (aHas && bHas) return compareNumbers(leadingInteger(rowText(a, "tracknum")), leadingInteger(rowText(b, "tracknum")));
    // One row has a track number and the other has none: the numbered one comes first.
    if (aHas != bHas) return aHas ? -1 : 1;
    return compareNumbers(leadingInteger(rowText(a, "id")), leadingInteger(rowText(b, "id")));
}

// Texts are immutable and numbers plain values: the copy may share them.
Value sortableValue(const Value& value) {
    if (value.isString() || value.isNumber() || value.isNull()) return value;
    return Value(value.description());
}

}  // namespace

Value sortableCopy(const Value& row, const std::vector<std::string>& keys) {
    Value copy = Value::dictionaryWithCapacity(keys.size() + 1);
    auto take = [&](const std::string& key) {
        // An absent key stays absent in the copy, as compareTrackNumbers tells a missing number
        // from a present one.
        if (Value value = row.objectForKey(key)) copy.setObject(sortableValue(value), Value(key));
    };
    for (const std::string& key : keys) take(key);
    take("id");
    return copy;
}

std::string rowText(const Value& row, const std::string& key) {
    Value value = row.objectForKey(key);
    if (!value) return "";
    return value.isString() ? value.string() : value.description();
}

// Called twice for each comparison of a sort: the text is not split into
// all its words, only its leading ones are looked at.
std::string withoutLeadingArticles(const std::string& text, const std::vector<std::string>& articles) {
    size_t start = 0;
    // Stops at the last word, which has no blank after it: with "The" ignored, "The The Band"
    // becomes "Band", but "The" alone stays "The".
    for (size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', start)) {
        if (!isArticle(text.substr(start, blank - start), articles)) break;
        start = blank + 1;
    }
    return text.substr(start);
}

std::string firstWordNotAnArticle(const std::string& text, const std::vector<std::string>& articles) {
    std::vector<std::string> split = words(text);
    for (const std::string& word : split)
        if (!isArticle(word, articles)) return word;
    return split.back();
}

int compareListRows(const Value& a, const Value& b, const ListSortContext& context, const std::atomic<bool>* cancelled) {
    // Calling the rows equal lets a cancelled sort run out cheaply; the order it leaves means
    // nothing. Relaxed order is enough, since no other data is read on the strength of the flag.
    if (cancelled && cancelled->load(std::memory_order_relaxed)) return 0;
    for (const std::string& key : context.keys) {
        int result;
        // As numbers, 2 comes before 10; as plain text "10" would come first.
        if (key == "tracknum") {
            result = compareTrackNumbers(a, b);
        } else {
            result = compareStrings(withoutLeadingArticles(rowText(a, key), context.ignoredArticles),
                                    withoutLeadingArticles(rowText(b, key), context.ignoredArticles), context.options);
        }
        // Later keys break ties: with "album", "tracknum", "title", the title counts when album
        // and track number are equal. Without keys, rows are equal.
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace hv
