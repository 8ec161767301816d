/*
 * Turns a tree of Values into JSON text by recursion: appendValue picks a function by kind, and
 * each one appends to the same output string. The first false travels back up through every
 * caller, and stringWithFragment then drops the partial text and returns nullopt. A failing
 * container returns without leaveContainer(), which is why depth_ is reset at the start of a write
 * and not trusted to be back at zero. stringWithObject follows proxies itself until it meets a
 * container, then hands over to stringWithFragment.
 */
#include "ZbJsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <vector>

#include "JsonByteScan.h"
#include "JsonProxy.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// Null when the object is not a JsonProxy, so callers test the result. The returned pointer shares
// ownership: in stringWithObject the proxy stays alive while target, which may have held it, is
// overwritten.
std::shared_ptr<const JsonProxy> proxyOf(const Value& value) {
    return std::dynamic_pointer_cast<const JsonProxy>(value.objectValue());
}

// What "JSON serialisation not supported for %@" names: an object's class, a
// number that has no JSON text by its value, anything else by its kind.
std::string unsupportedName(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Object: {
        auto object = value.objectValue();
        // A reference to the base makes typeid look up the dynamic class, so the message names the
        // actual class of the object.
        const Object& target = *object;
        const char* mangled = typeid(target).name();
        int status = 0;
        char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        // Falls back to the mangled name when demangling fails. The text is copied before the free
        // below; the buffer comes from malloc, and freeing nullptr does nothing.
        std::string name = status == 0 && demangled ? demangled : mangled;
        std::free(demangled);
        return name;
    }
    // appendNumber asks for a name only when a real is NaN or infinite.
    case Value::Kind::Real: return value.stringValue();
    case Value::Kind::Data: return "Data";
    default: return "nil";
    }
}

}  // namespace

std::optional<std::string> ZbJsonWriter::stringWithFragment(const Value& value) {
    clearErrorTrace();
    depth_ = 0;
    proxyHops_ = 0;
    std::string out;
    // Only saves the first few reallocations; longer text grows the string as usual.
    out.reserve(128);
    if (!appendValue(value, out)) return std::nullopt;
    return out;
}

std::optional<std::string> ZbJsonWriter::stringWithObject(const Value& value) {
    Value target = value;
    // The bound ends a chain of proxies that never reaches a container, such as a proxy that
    // returns itself. Hop 0 is the value passed in.
    for (uint32_t hops = 0; hops <= kNestingLimit; ++hops) {
        if (target.isDictionary() || target.isArray()) {
            auto text = stringWithFragment(target);
            // A container passed in directly returns its own failure with the trace intact. One
            // reached through a proxy breaks out instead, and its trace is replaced by the single
            // NotContainer error below.
            if (text || hops == 0) return text;
            break;
        }
        auto proxy = proxyOf(target);
        if (!proxy) break;
        target = proxy->proxyForJson();
    }
    clearErrorTrace();
    addErrorWithCode(NotContainer, "Not valid type for JSON");
    return std::nullopt;
}

std::string ZbJsonWriter::indent() const {
    std::string text;
    appendIndent(text);
    return text;
}

void ZbJsonWriter::appendIndent(std::string& out) const {
    out += '\n';
    out.append(size_t(depth_) * 2, ' ');
}

bool ZbJsonWriter::appendValue(const Value& value, std::string& out) {
    switch (value.kind()) {
    case Value::Kind::Dictionary: return appendDictionary(value, out);
    case Value::Kind::Array: return appendArray(value, out);
    case Value::Kind::String: appendString(value.str(), out); return true;
    case Value::Kind::Bool: out += value.boolValue() ? "true" : "false"; return true;
    case Value::Kind::Integer:
    case Value::Kind::Real:
    case Value::Kind::Decimal: return appendNumber(value, out);
    case Value::Kind::Null: out += "null"; return true;
    case Value::Kind::Object: return appendProxy(value, out);
    // Data and nil values end here, as neither has a JSON form.
    default: return fail(Unsupported, "JSON serialisation not supported for " + unsupportedName(value));
    }
}

// Integers and decimals as their exact text, reals as the shortest text that
// reads back as the same double. NaN and infinities have no JSON text.
bool ZbJsonWriter::appendNumber(const Value& number, std::string& out) {
    // Large enough for both to_chars calls, so their error code is not checked: a 64-bit integer
    // takes at most 20 characters and the shortest text of a double at most 24.
    char buffer[64];
    std::to_chars_result written;
    if (number.kind() == Value::Kind::Integer) {
        written = std::to_chars(buffer, buffer + sizeof buffer, number.longLongValue());
    } else if (number.kind() == Value::Kind::Real) {
        double real = number.doubleValue();
        if (!std::isfinite(real)) return fail(Unsupported, "JSON serialisation not supported for " + unsupportedName(number));
        // "-0" reads as the integer 0; with a fraction it reads as -0.0.
        if (real == 0 && std::signbit(real)) {
            out += "-0.0";
            return true;
        }
        // The shortest form drops a zero fraction: 0.1 gives "0.1", while 1.0 gives "1".
        written = std::to_chars(buffer, buffer + sizeof buffer, real);
    } else {
        // The decimal's own text is used because a detour through double could lose digits.
        out += number.stringValue();
        return true;
    }
    // to_chars writes no terminating NUL, so the end of the text is written.ptr.
    out.append(buffer, written.ptr);
    return true;
}

bool ZbJsonWriter::appendProxy(const Value& value, std::string& out) {
    auto proxy = proxyOf(value);
    if (!proxy) return fail(Unsupported, "JSON serialisation not supported for " + unsupportedName(value));
    // Counts the proxies open on the current path, including those with containers between them: a
    // proxy for an array that holds another proxy makes two. Siblings do not add up, since the
    // count drops again after each one, on failure too.
    if (proxyHops_ >= kNestingLimit) return fail(TooDeep, "Nested too deep");
    ++proxyHops_;
    bool appended = appendValue(proxy->proxyForJson(), out);
    --proxyHops_;
    return appended;
}

bool ZbJsonWriter::appendArray(const Value& array, std::string& out) {
    if (!enterContainer()) return false;
    out += '[';
    const Value::Items& items = array.items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ',';
        if (humanReadable_) appendIndent(out);
        if (!appendValue(items[i], out)) return false;
    }
    // Leaves before the closing indent, so that the bracket lines up with the line that opened the
    // array and not with its elements. An empty array stays "[]" in both styles.
    leaveContainer();
    if (humanReadable_ && !items.empty()) appendIndent(out);
    out += ']';
    return true;
}

bool ZbJsonWriter::appendDictionary(const Value& dictionary, std::string& out) {
    if (!enterContainer()) return false;
    out += '{';
    const Value::Entries& entries = dictionary.entries();
    if (sortKeys_) {
        // Non-string keys sort last; writing them fails anyway.
        std::vector<const Value::Entry*> sorted;
        // Pointers avoid copying the entries; they stay valid because the dictionary is not
        // changed during the write.
        sorted.reserve(entries.size());
        for (const auto& entry : entries) sorted.push_back(&entry);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Value::Entry* a, const Value::Entry* b) {
            if (a->first.isString() != b->first.isString()) return a->first.isString();
            // Compares bytes, not numbers or a locale's order: "10" comes before "9", and "Z"
            // before "a".
            return a->first.str() < b->first.str();
        });
        for (size_t i = 0; i < sorted.size(); ++i) {
            if (i != 0) out += ',';
            if (!appendMember(*sorted[i], out)) return false;
        }
    } else {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i != 0) out += ',';
            if (!appendMember(entries[i], out)) return false;
        }
    }
    leaveContainer();
    if (humanReadable_ && !entries.empty()) appendIndent(out);
    out += '}';
    return true;
}

bool ZbJsonWriter::appendMember(const Value::Entry& member, std::string& out) {
    const auto& [key, value] = member;
    if (humanReadable_) appendIndent(out);
    if (!key.isString()) return fail(Unsupported, "JSON object key must be string");
    appendString(key.str(), out);
    out += humanReadable_ ? " : " : ":";
    // Adds the key to the error the value has already left, so a nested failure names its path:
    // for a nil under b inside a, first the nil is reported, then key b, then key a. Arrays add no
    // such entry.
    if (!appendValue(value, out)) return fail(Unsupported, "Unsupported value for key " + key.string() + " in object");
    return true;
}

// Runs of plain bytes and well-formed sequences are copied as they are; each
// maximal ill-formed subpart is written as U+FFFD, so that the text is UTF-8
// whatever the string holds.
void ZbJsonWriter::appendString(std::string_view text, std::string& out) {
    out += '"';
    const char* end = text.data() + text.size();
    const char* run = text.data();
    const char* p = run;
    // run marks the first byte not yet copied and p the scan position. For a"b the stop at the
    // quote copies a, writes the escape and moves run to b, which the append after the loop
    // copies.
    while ((p = json_scan::findStringStop(p, end)) != end) {
        unsigned char byte = static_cast<unsigned char>(*p);
        if (byte < 0x80) {
            out.append(run, p);
            appendEscape(byte, out);
            run = ++p;
            continue;
        }
        // Text beyond ASCII tends to stay beyond it: step through its
        // sequences until the next ASCII byte.
        do {
            // A well-formed sequence only moves p and is copied later with its run. An ill-formed
            // one first flushes the run, then is skipped by moving run past it: the bytes 61 FF 62
            // become a, U+FFFD, b.
            Utf8Step step = utf8StepAt(p, end);
            if (!step.wellFormed) {
                out.append(run, p);
                out += "\xEF\xBF\xBD";
                run = p + step.length;
            }
            p += step.length;
        } while (p != end && static_cast<unsigned char>(*p) >= 0x80);
    }
    out.append(run, end);
    out += '"';
}

void ZbJsonWriter::appendEscape(unsigned char byte, std::string& out) {
    static const char* const kHex = "0123456789abcdef";
    switch (byte) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

}  // namespace hv
