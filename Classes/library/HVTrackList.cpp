/*
 * Builds the query for a list of tracks and cuts the loaded rows into sections. indexMake closes a
 * section wherever the index text changes, then makeMetaIndex groups those sections by letter.
 * serverOrderSections is the other way to make sections, for levels whose rows stay in the
 * server's order.
 */
#include "Classes/library/HVTrackList.h"

#include "Classes/server/HVCometdLoader.h"
#include "Platform/Foundation/StringComparison.h"

namespace hv {

namespace {

std::string indexText(const Value& row, const std::string& key) {
    Value value = row.objectForKey(key);
    return value.isString() ? value.string() : std::string();
}

}  // namespace

Value HVTrackList::cmdLoadDict() const {
    Value params = Value::dictionary({{"tags", "alted"}});
    std::string sort = sortKey();
    if (!sort.empty()) params.setObject(sort, "sort");
    return Value::dictionary({{"cmd", Value::array({"titles"})}, {"params", params}});
}

void HVTrackList::setIncrements() { requestor()->setStartIncrement(kFirstPage, kFurtherPage); }

const std::vector<std::shared_ptr<HVIndexElement>>* HVTrackList::metaIndex() const {
    return metaIndex_.empty() ? nullptr : &metaIndex_;
}

// One section per run of rows whose index texts (leading articles dropped)
// are equal but for case, titled by the run's first row as it is spelt.
void HVTrackList::indexMake() {
    std::string key = indexKey();
    std::vector<std::string> articles = ignoredarticles();
    trackIndexArray().clear();
    sections().clear();
    if (count() == 0) return;
    int runStart = 0;
    std::string runText = withoutLeadingArticles(indexText(entryForRow(0), key), articles);
    // The end is exclusive. Rows "Blue", "blue", "Red" give a section at 0 of length 2 titled
    // "Blue", closed at row 2, and one at 2 of length 1 titled "Red".
    auto closeRun = [&](int end) {
        std::string title = indexText(entryForRow(runStart), key);
        sections().push_back(std::make_shared<HVIndexElement>(runStart, end - runStart, std::move(title)));
        trackIndexArray().push_back(" .");
    };
    for (int row = 1; row < count(); ++row) {
        std::string text = withoutLeadingArticles(indexText(entryForRow(row), key), articles);
        if (compareStrings(text, runText, CaseInsensitiveCompare) == 0) continue;
        closeRun(row);
        runStart = row;
        runText = std::move(text);
    }
    // No later row differs from the last run, so it is closed here.
    closeRun(count());
    makeMetaIndex(articles);
}

// "#" and each letter up to the last section's: the run of sections whose
// keys start there; letters without sections share the empty element.
void HVTrackList::makeMetaIndex(const std::vector<std::string>& articles) {
    metaIndex_.clear();
    const auto& all = sections();
    if (all.size() <= kSectionsWithoutMetaIndex) return;
    const std::vector<std::string>& titles = letterIndex();
    const int total = int(all.size());
    // Index of the title that ends the current letter; it starts at 1 because whatever sorts
    // before titles[1] belongs to titles[0].
    size_t next = 1;
    int run = 0;
    for (int k = 0; k < total; ++k) {
        std::string word = firstWordNotAnArticle(all[size_t(k)]->key().value_or(""), articles);
        // A loop, since one section can skip several letters: after "Abba", "Cream" first closes
        // "A" with its one section, then "B" with the empty element, and stops before "D".
        while (compareStrings(word, titles[next], compareOptions()) >= 0) {
            metaIndex_.push_back(run == 0 ? HVIndexElement::emptySection()
                                          : std::make_shared<HVIndexElement>(k - run, run));
            // Nothing follows the last title, so it takes the remaining sections, from k to the
            // end.
            if (next == titles.size() - 1) {
                metaIndex_.push_back(std::make_shared<HVIndexElement>(k, total - k));
                return;
            }
            ++next;
            run = 0;
        }
        ++run;
    }
    // Closes the letter still open; the letters after it get no element.
    metaIndex_.push_back(std::make_shared<HVIndexElement>(total - run, run));
}

void HVTrackList::serverOrderSections() {
    trackIndexArray().clear();
    if (sort() == SortUnsorted) {
        numberedSections(".", false);
        return;
    }
    trackIndexArray() = letterIndex();
    // The call must stay qualified: HVXML's indexMake comes here, and a plain call would go round
    // forever.
    HVBaseList::indexMake();
}

}  // namespace hv
