/*
 * Keeps header fields as a plain list of name and value pairs, so order and repeats survive.
 * Lookups and edits go through namesEqual, which makes "Content-Type" and "content-type" one name.
 * Reading scans the list from the front, so repeated values come out in the order they were added.
 */
#include "HTTPHeaderFields.h"

#include <algorithm>
#include <cctype>

namespace hv {

bool HTTPHeaderFields::namesEqual(std::string_view a, std::string_view b) {
    // The size test comes first because this std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
    std::optional<std::string> joined;
    for (const auto& field : fields_) {
        if (!namesEqual(field.first, name)) continue;
        // Tests for presence, not for text: an empty first value followed by "a" gives ", a".
        if (joined) {
            *joined += ", " + field.second;
        } else {
            joined = field.second;
        }
    }
    return joined;
}

std::vector<std::string> HTTPHeaderFields::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& field : fields_)
        if (namesEqual(field.first, name)) found.push_back(field.second);
    return found;
}

void HTTPHeaderFields::set(std::string_view name, std::string_view value) {
    auto first = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); });
    if (first == fields_.end()) {
        add(name, value);
        return;
    }
    // The first field of the name keeps its place in the order and takes the new value; later ones
    // are erased.
    first->second = std::string(value);
    fields_.erase(std::remove_if(first + 1, fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); }),
                  fields_.end());
}

void HTTPHeaderFields::add(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaderFields::remove(std::string_view name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); }),
                  fields_.end());
}

}  // namespace hv
