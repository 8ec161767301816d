#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "TextStyle.h"

namespace hv {

class Font;
class TextLayout;

// The texts laid out most recently, kept for the next time they are drawn or
// measured: shaping a line costs more than drawing it, and a row drawn again
// mostly shows the texts it showed before. Main thread only, as the text
// context is.
class TextLayoutCache {
public:
    static constexpr size_t kCapacity = 1024;

    static TextLayoutCache& shared();

    // The layout of a text as `TextLayout` makes it; the least recently used
    // one goes when the cache is full.
    std::shared_ptr<const TextLayout> layout(const std::string& text, const Font& font, double width = 0,
                                             LineBreakMode mode = LineBreakMode::WordWrap,
                                             TextAlignment alignment = TextAlignment::Left, double height = 0);
    size_t size() const { return entries_.size(); }

private:
    struct Key {
        std::string text;
        std::string family;
        double pointSize;
        bool bold;
        double width;
        LineBreakMode mode;
        TextAlignment alignment;
        double height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    using Entry = std::pair<Key, std::shared_ptr<const TextLayout>>;

    // Most recently used first.
    std::list<Entry> entries_;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

}  // namespace hv
