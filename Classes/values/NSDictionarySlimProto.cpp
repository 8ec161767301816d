/*
 * Flattens a dictionary into one text, walking its entries once and using each key's and value's
 * description.
 */
#include "NSDictionarySlimProto.h"

namespace hv {

std::string componentsJoinedByString(const Value& dictionary, std::optional<std::string_view> joiner,
                                     std::optional<std::string_view> separator) {
    std::string text;
    const auto& entries = dictionary.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, value] = entries[i];
        text += key.description();
        if (!value.isNull()) {
            text += separator.value_or(":");
            text += value.description();
        }
        // The joiner goes between entries, not after the last: a = 1 and b = null with joiner ","
        // give "a:1,b".
        if (i + 1 < entries.size()) text += joiner.value_or("");
    }
    return text;
}

std::string components(const Value& dictionary) {
    return componentsJoinedByString(dictionary, std::nullopt, std::nullopt);
}

}  // namespace hv
