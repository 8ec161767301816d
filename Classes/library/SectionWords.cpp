/*
 * Remembers the index word of each row, so that repeated passes over a list need not work it out
 * again. A pass starts with beginPass, asks wordOf row by row and ends with endPass.
 */
#include "Classes/library/SectionWords.h"

#include <algorithm>

#include "Classes/library/ListRowComparator.h"

namespace hv {

namespace {

// The first character upper-cased, when it is an ASCII letter or "#"; ""
// otherwise (no other character is one of the 27 titles).
std::string indexLetter(const std::string& word) {
    if (word.empty()) return "";
    char c = word.front();
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return std::string(1, c);
}

}  // namespace

void SectionWords::beginPass(const std::string& key, const std::vector<std::string>& articles,
                             const std::vector<std::string>& titles) {
    // The words depend on these three settings, so a change in one of them empties the cache.
    if (key == key_ && articles == articles_ && titles == titles_) return;
    entries_.clear();
    key_ = key;
    articles_ = articles;
    titles_ = titles;
}

const SectionWords::Word& SectionWords::wordOf(size_t index, const Value& row) {
    // Growing may move the entries: a reference returned earlier must not be used after this.
    if (index >= entries_.size()) entries_.resize(index + 1);
    Entry& entry = entries_[index];
    // Checks for the same row object, not equal content; a row edited in place keeps its old word
    // until clear.
    if (!entry.row.isIdenticalTo(row)) {
        entry.row = row;
        entry.word = wordFor(row);
    }
    return entry.word;
}

void SectionWords::endPass(size_t rows) {
    // Drops the entries beyond the end of a list that has shrunk.
    if (entries_.size() > rows) entries_.resize(rows);
}

void SectionWords::clear() { entries_.clear(); }

SectionWords::Word SectionWords::wordFor(const Value& row) const {
    Value value = row.objectForKey(key_);
    Word word;
    word.text = firstWordNotAnArticle(value.isString() ? value.string() : "", articles_);
    std::string letter = indexLetter(word.text);
    word.hasTitle = !letter.empty() && std::find(titles_.begin(), titles_.end(), letter) != titles_.end();
    return word;
}

}  // namespace hv
