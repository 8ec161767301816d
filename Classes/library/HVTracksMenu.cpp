/*
 * Prepares a server menu of tracks for showing. Once the base fields are in, preprocessList drops
 * unwanted rows and analyzeList measures the rest and numbers the playable ones. The parameter key
 * and the track counter are set on the first page and carried over to further pages.
 */
#include "Classes/library/HVTracksMenu.h"

#include "Classes/values/NSDictionaryHovra.h"

namespace hv {

namespace {

bool hasIconOf(const Value& dictionary) {
    return dictionary.isDictionary() && (dictionary.objectForKey("icon") || dictionary.objectForKey("icon-id"));
}

// A folder among the tracks (the favourites' own folders carry parameters
// too) is opened, never played from the list: it takes no number.
bool isTrack(const Value& entry, const std::string& paramsKey) {
    // Audio outweighs items: a row with parameters, "hasitems" and "isaudio" still counts as a
    // track.
    if (!entry.objectForKey(paramsKey).isDictionary()) return false;
    return entry.objectForKey("isaudio").boolValue() || !entry.objectForKey("hasitems").boolValue();
}

}  // namespace

// The base fields come first: the play action names the track parameters.
void HVTracksMenu::popCometdList(const Value& message, HVPlayer*) {
    Value data = takeReplyData(message);
    if (!data) return;
    if (isFirstPage() && !isFullscreen()) processBaseFields(data);
    if (Value entries = arrayForKey(data, loopIdentifier())) {
        // The reply's count still includes the dropped rows, so it is corrected before popList
        // sees it.
        if (int correction = preprocessList(entries)) fixupDictCount(data, correction);
        analyzeList(entries);
    }
    popList(data);
}

int HVTracksMenu::preprocessList(Value& entries) {
    if (isFirstPage()) {
        Value play = dictionaryForKey(dictionaryForKey(baseFields(), "actions"), "play");
        Value key = stringForKey(play, "itemsParams");
        paramsString_ = key ? key.string() : "params";
    }
    auto& items = entries.mutableItems();
    size_t before = items.size();
    // Blank rows, non-dictionaries and "playall" rows go. A row without track parameters goes if
    // its style is "itemplay"; with another style it stays, but gets no number.
    std::erase_if(items, [&](const Value& entry) {
        if (!entry.isDictionary() || isBlankRow(entry)) return true;
        if (entry.objectForKey("type").stringValue() == "playall") return true;
        return !entry.objectForKey(paramsString_).isDictionary() && entry.objectForKey("style").stringValue() == "itemplay";
    });
    for (Value& entry : items) breakLines(entry);
    return int(before - items.size());
}

void HVTracksMenu::analyzeList(const Value& entries) {
    if (isFirstPage()) {
        // Reset for the first page alone, so numbers run on: after five tracks on page one, the
        // first track of page two is 6.
        clearLayoutFlags();
        playableTracks_ = 0;
    }
    for (const Value& entry : entries.items()) {
        // Line counts matter here as long as no icon has turned up; from the first icon on, texts
        // are no longer measured.
        if (!hasImages()) {
            if (hasIconOf(entry) || hasIconOf(entry.objectForKey("window"))) setHasImages(true);
            raiseMaxLines(entry.objectForKey("text"));
        }
        if (!isTrack(entry, paramsString_)) continue;
        ++playableTracks_;
        Value(entry).setObject(std::to_string(playableTracks_), "playlistIndex");
    }
}

}  // namespace hv
