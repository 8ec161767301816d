#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"
#include "ZbJsonBase.h"

namespace hv {

// Writes Values as JSON text: dictionaries (string keys only, in their own
// order or sorted), arrays, strings (ill-formed UTF-8 repaired, see
// Utf8Step), Booleans (by kind), numbers by text that reads back as the same
// number, null, and Objects that are a JsonProxy through their proxy. The
// text is always well-formed UTF-8. One instance serves one thread at a time.
class ZbJsonWriter : public ZbJsonBase {
public:
    // The text of any writable value; nullopt on error, with the reasons in
    // errorTrace().
    std::optional<std::string> stringWithFragment(const Value& value);
    // The text of a dictionary or an array (or of a proxy standing for one).
    std::optional<std::string> stringWithObject(const Value& value);

    // A line feed and two spaces per level of the current depth.
    std::string indent() const;

    bool sortKeys() const { return sortKeys_; }
    void setSortKeys(bool sortKeys) { sortKeys_ = sortKeys; }
    // One element or member per line, indented; " : " between key and value.
    bool humanReadable() const { return humanReadable_; }
    void setHumanReadable(bool humanReadable) { humanReadable_ = humanReadable; }

private:
    bool appendValue(const Value& value, std::string& out);
    bool appendArray(const Value& array, std::string& out);
    bool appendDictionary(const Value& dictionary, std::string& out);
    bool appendMember(const Value::Entry& member, std::string& out);
    bool appendNumber(const Value& number, std::string& out);
    bool appendProxy(const Value& value, std::string& out);
    static void appendString(std::string_view text, std::string& out);
    static void appendEscape(unsigned char byte, std::string& out);
    void appendIndent(std::string& out) const;

    bool sortKeys_ = false;
    bool humanReadable_ = false;
    // Proxies standing for proxies, so one that stands for itself ends.
    uint32_t proxyHops_ = 0;
};

}  // namespace hv
