/*
 * Turns a reply into rows of pictures with captions. popCometdList picks the row array,
 * preprocessList rewrites its rows in place, analyzeList reads the result, and popList then gets
 * the whole reply. The key found is kept in loopKey, which the instances share.
 */
#include "Classes/library/HVSlideshowMenu.h"

#include "Classes/values/NSDictionaryHovra.h"

namespace hv {

std::string& HVSlideshowMenu::loopKey() {
    static auto* key = new std::string("data");
    return *key;
}

void HVSlideshowMenu::popCometdList(const Value& message, HVPlayer*) {
    Value data = takeReplyData(message);
    if (!data) return;
    if (isFirstPage() && !isFullscreen()) processBaseFields(data);
    // "data" wins when both keys are present; with neither, loopKey keeps its former value and
    // popList still runs.
    for (const char* key : {"data", "loop_loop"}) {
        Value entries = arrayForKey(data, key);
        if (!entries) continue;
        loopKey() = key;
        preprocessList(entries);
        analyzeList(entries);
        break;
    }
    popList(data);
}

int HVSlideshowMenu::preprocessList(Value& entries) {
    for (Value& entry : entries.mutableItems()) {
        if (!entry.isDictionary()) continue;
        if (!entry.objectForKey("text")) {
            // A row's own "text" stays; otherwise "caption" is tried before "name".
            for (const char* caption : {"caption", "name"}) {
                if (Value text = entry.objectForKey(caption)) {
                    entry.setObject(text, "text");
                    break;
                }
            }
        }
        if (Value image = entry.objectForKey("image")) {
            entry.setObject(image, "icon");
            entry.setObject("itemNoAction", "style");
            entry.setObject("1", "showBigArtwork");
        }
    }
    return 0;
}

}  // namespace hv
