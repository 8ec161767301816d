#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// The word each row of a list is filed under in the side index, kept from
// one division into sections to the next. While pages arrive the rows seen
// before keep their words, so dividing a growing list again costs little
// more than its new rows. Rows are held, not just pointed at, so a row that
// went cannot be mistaken for a new one at the same address.
class SectionWords {
public:
    struct Word {
        std::string text;       // the first word that is not an ignored article
        bool hasTitle = false;  // its letter is one of the side index's titles
    };

    // Starts a pass over rows filed by `key`; forgets every word when the
    // key, the articles or the titles are not those of the last pass.
    void beginPass(const std::string& key, const std::vector<std::string>& articles,
                   const std::vector<std::string>& titles);
    // The word of the row at `index`, worked out again only when another row
    // stands there now.
    const Word& wordOf(size_t index, const Value& row);
    // Lets go of the rows beyond the list's end.
    void endPass(size_t rows);
    void clear();

private:
    struct Entry {
        Value row;
        Word word;
    };
    Word wordFor(const Value& row) const;

    std::string key_;
    std::vector<std::string> articles_;
    std::vector<std::string> titles_;
    std::vector<Entry> entries_;
};

}  // namespace hv
