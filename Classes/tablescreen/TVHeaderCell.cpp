/*
 * Keeps header views in two maps keyed by reuse identifier, one for headers handed out and one for
 * headers free to be handed out again. Making a header files it as used, reuseCellsWithIdentifier
 * moves those without a superview to the free map, and a dequeue takes the last free one back. The
 * search by tag looks through used headers, so callers release first, or a header the table has
 * dropped can still be found there.
 */
#include "TVHeaderCell.h"

#include <algorithm>
#include <map>

namespace hv {

namespace {

struct Pools {
    std::map<std::string, TVHeaderCell::Pool> used;
    std::map<std::string, TVHeaderCell::Pool> reusable;
};

Pools& pools() {
    static Pools all;
    return all;
}

}  // namespace

std::shared_ptr<TVHeaderCell> TVHeaderCell::initWithFrame(const Rect& frame, const std::string& identifier) {
    std::shared_ptr<TVHeaderCell> header(new TVHeaderCell(frame));
    pools().used[identifier].push_back(header);
    return header;
}

std::shared_ptr<TVHeaderCell> TVHeaderCell::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto at = pools().reusable.find(identifier);
    if (at == pools().reusable.end() || at->second.empty()) return nullptr;
    std::shared_ptr<TVHeaderCell> header = at->second.back();
    at->second.pop_back();
    pools().used[identifier].push_back(header);
    return header;
}

TVHeaderCell* TVHeaderCell::findHeaderWithCellIdentifier(const std::string& identifier, int tag) {
    const Pool* used = usedHeadersForCellIdentifier(identifier);
    if (!used) return nullptr;
    auto at = std::find_if(used->begin(), used->end(), [tag](auto& header) { return header->tag() == tag; });
    return at == used->end() ? nullptr : at->get();
}

const TVHeaderCell::Pool* TVHeaderCell::usedHeadersForCellIdentifier(const std::string& identifier) {
    auto at = pools().used.find(identifier);
    // An identifier whose headers have all been released keeps its entry, so the result can be an
    // empty pool as well as nullptr.
    return at == pools().used.end() ? nullptr : &at->second;
}

void TVHeaderCell::reuseCellsWithIdentifier(const std::string& identifier, const View*) {
    auto usedAt = pools().used.find(identifier);
    if (usedAt == pools().used.end()) return;
    Pool& used = usedAt->second;
    Pool& reusable = pools().reusable[identifier];
    for (auto& header : used) {
        // No superview is the whole test, so a header just made or dequeued must be put into a
        // view before the next release.
        if (header->superview()) continue;
        if (TVHeaderCellDelegate* delegate = header->delegate_) delegate->cellWillBeReused(header.get(), identifier);
        header->delegate_ = nullptr;
        if (std::find(reusable.begin(), reusable.end(), header) == reusable.end()) reusable.push_back(header);
    }
    // Erased after the loop, since erasing inside it would upset the iteration. With A on screen
    // and B dropped, B is first added to reusable and then leaves used, which keeps A.
    std::erase_if(used, [&](auto& header) {
        return std::find(reusable.begin(), reusable.end(), header) != reusable.end();
    });
}

void TVHeaderCell::resetClassStateForTesting() { pools() = Pools{}; }

}  // namespace hv
