/*
 * Takes in one folder level page by page. Each reply is classified and its tracks numbered in
 * place before the base list gets it, so rows and sort mode are settled by then.
 */
#include "Classes/library/HVMusicFolder.h"

#include "Classes/server/HVCometdLoader.h"
#include "Classes/values/NSDictionaryHovra.h"

namespace hv {

Value HVMusicFolder::cmdLoadDict() const {
    return Value::dictionary(
        {{"cmd", Value::array({"musicfolder"})}, {"params", Value::dictionary({{"tags", "s"}})}});
}

void HVMusicFolder::setIncrements() { requestor()->setStartIncrement(kFirstPage, kFurtherPage); }

void HVMusicFolder::popList(const Value& reply) {
    analyzeList(reply);
    HVTrackList::popList(reply);
}

void HVMusicFolder::analyzeList(const Value& reply) {
    // Flags and track count carry over between pages: after 100 tracks, the next page's first
    // track gets 101.
    if (newRequest()) {
        hasImages_ = false;
        hasSubfolders_ = false;
        playableTracks_ = 0;
    }
    Value page = arrayForKey(reply, loopIdentifier());
    if (!page || page.count() == 0) return;
    // The rows are the reply's own: the list appends them as numbered here.
    for (Value& row : page.mutableItems()) {
        if (!row.isDictionary()) continue;
        Value type = stringForKey(row, "type");
        if (type.str() == "track") {
            hasImages_ = true;
            ++playableTracks_;
            row.setObject(playableTracks_, "playlistIndex");
        } else if (type.str() == "folder" || type.str() == "playlist") {
            hasSubfolders_ = true;
        }
    }
    // Decided again on each non-empty page, as a folder may first turn up on a later one.
    setSort(hasSubfolders_ ? SortFileName : SortUnsorted);
}

}  // namespace hv
