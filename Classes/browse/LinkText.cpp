/*
 * Stateless, case-sensitive helpers that test, join and trim pieces of link text.
 */
#include "LinkText.h"

namespace hv {

bool LinkText::startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool LinkText::contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string LinkText::joined(const std::vector<std::string>& parts, std::string_view joiner) {
    std::string text;
    for (size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) text += joiner;
        text += parts[index];
    }
    return text;
}

std::string LinkText::withoutMp3(const std::string& id) {
    // Five characters is the shortest text with something before the ending: "a.mp3" becomes "a",
    // while ".mp3" alone stays whole.
    bool tail = id.size() >= 5 && id.compare(id.size() - 4, 4, ".mp3") == 0;
    return tail ? id.substr(0, id.size() - 4) : id;
}

}  // namespace hv
