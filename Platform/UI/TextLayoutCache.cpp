/*
 * Hands out finished text layouts, keyed by text, font and layout settings, and makes one just
 * when the key is new. A list holds the layouts in order of use and a hash map finds a list entry
 * by its key, so both must change together. A layout given out lives on after its entry is
 * dropped, since callers share ownership.
 */
#include "TextLayoutCache.h"

#include <functional>

#include "Font.h"
#include "TextLayout.h"

namespace hv {

size_t TextLayoutCache::KeyHash::operator()(const Key& key) const {
    size_t hash = std::hash<std::string>()(key.text);
    auto mix = [&hash](size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    mix(std::hash<std::string>()(key.family));
    mix(std::hash<double>()(key.pointSize));
    mix(std::hash<double>()(key.width));
    mix(std::hash<double>()(key.height));
    mix(size_t(key.mode) << 2 | size_t(key.alignment) << 1 | size_t(key.bold));
    return hash;
}

TextLayoutCache& TextLayoutCache::shared() {
    static TextLayoutCache cache;
    return cache;
}

std::shared_ptr<const TextLayout> TextLayoutCache::layout(const std::string& text, const Font& font, double width,
                                                          LineBreakMode mode, TextAlignment alignment, double height) {
    // A clipped line set at the left is the line itself, whatever its width:
    // a field scrolling its text, or a label resized, lays out nothing anew.
    if (mode == LineBreakMode::Clip && alignment == TextAlignment::Left) {
        // Without a width the mode has no effect, so these share one key with unlimited text.
        width = 0;
        mode = LineBreakMode::WordWrap;
        height = 0;
    }
    Key key{text, font.familyName(), font.pointSize(), font.isBold(), width, mode, alignment, height};
    if (auto found = index_.find(key); found != index_.end()) {
        // Splicing moves the node itself, so the iterator kept in index_ stays valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }
    auto layout = std::make_shared<const TextLayout>(text, font, width, mode, alignment, height);
    entries_.emplace_front(key, layout);
    index_.emplace(std::move(key), entries_.begin());
    if (entries_.size() > kCapacity) {
        // The index goes first: its key is read from the entry that pop_back destroys.
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
    return layout;
}

}  // namespace hv
