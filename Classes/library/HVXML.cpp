/*
 * Loads one level of a plug-in's menu and decides from its first page how it is indexed.
 * initWithCommand sets up the level and starts the request that cmdLoadDict describes. When a
 * reply comes, popList has a new request's page analysed before the base class takes the rows.
 */
#include "Classes/library/HVXML.h"

#include <algorithm>

#include "Classes/server/HVCometdLoader.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Foundation/StringComparison.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

std::string firstCharacterOf(std::string_view text) {
    if (text.empty()) return std::string();
    // Cuts by the length of the UTF-8 step, so a character of several bytes stays whole.
    return std::string(text.substr(0, utf8StepAt(text.data(), text.data() + text.size()).length));
}

}  // namespace

std::shared_ptr<HVXML> HVXML::initWithCommand(const std::string& command, const Value& criterion, int sort,
                                              const std::optional<std::string>& search, const void* target,
                                              ListAction action, int capacity) {
    std::shared_ptr<HVXML> level(new HVXML());
    // Owner, command and search text are set before the loader is prepared, because cmdLoadDict
    // builds the query from them.
    level->setOwner(criterion, sort, target, std::move(action));
    level->cmd_ = command;
    level->search_ = search;
    level->setCompareOptions(kMenuCompareOptions);
    // A negative capacity is raised to 0 first; converted to size_t as it is, it would become
    // huge.
    level->rows() = Value::arrayWithCapacity(size_t(std::max(capacity, 0)));
    level->setNewRequest(true);
    level->prepareLoader();
    level->requestor()->startLoading();
    return level;
}

Value HVXML::cmdLoadDict() const {
    Value params = Value::dictionary({{"want_url", 1}});
    if (search_) params.setObject(*search_, "search");
    if (criterion().isDictionary()) params.addEntriesFromDictionary(criterion());
    return Value::dictionary({{"cmd", Value::array({cmd_, "items"})}, {"params", params}});
}

void HVXML::popList(const Value& reply) {
    // Must precede the base call, so that the sort mode is settled when the rows are taken in.
    if (newRequest()) analyzeList(reply);
    HVTrackList::popList(reply);
}

void HVXML::analyzeList(const Value& reply) {
    isMenuStyle_ = false;
    hasImages_ = false;
    // An empty or absent page leaves this mode and both flags cleared.
    setSort(SortName);
    Value page = arrayForKey(reply, loopIdentifier());
    if (!page || page.count() == 0) return;
    Value first = page.objectAtIndex(0);
    // The first row speaks for the page: "name" keeps SortName, else "title" selects
    // SortTitleIndexOnly, else the level is unsorted.
    if (!first.objectForKey("name")) setSort(first.objectForKey("title") ? SortTitleIndexOnly : SortUnsorted);
    if (sort() != SortUnsorted && !firstLettersAscend(page)) setSort(SortUnsorted);
    for (const Value& row : page.items()) {
        if (!row.isDictionary()) continue;
        if (stringForKey(row, "type").str() == "text") isMenuStyle_ = true;
        if (row.objectForKey("image")) hasImages_ = true;
    }
}

bool HVXML::firstLettersAscend(const Value& rows) const {
    std::string key = indexKey();
    std::string previous;
    for (const Value& row : rows.items()) {
        if (!row.isDictionary()) continue;
        Value text = stringForKey(row, key);
        // A row without the text is passed over and the previous letter stays in force.
        if (!text) continue;
        std::string letter = firstCharacterOf(text.str());
        // First characters alone count: "Air", "Abba", "Beck" passes, while "Beck", "Abba" does
        // not.
        if (compareStrings(previous, letter, compareOptions()) > 0) return false;
        previous = std::move(letter);
    }
    return true;
}

}  // namespace hv
