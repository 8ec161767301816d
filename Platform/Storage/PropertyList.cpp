/*
 * Converts between Value trees and libplist node trees, and between those trees and bytes. Writing
 * goes from dataFromValue through the recursive toPlist to a libplist serialiser; reading parses
 * the bytes into a tree that fromPlist copies out recursively. PlistPtr owns a tree while it is
 * being built or read, so an early return frees it. Failure travels as a null node inside and as
 * an empty result outside, with the reason in the optional error text.
 */
#include "PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "Platform/Foundation/Utf8.h"

namespace hv::PropertyList {

namespace {

// plist_free releases a node with everything below it, so one PlistPtr on the root is enough for a
// whole tree.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist cuts a text at its first ill-formed byte in binary lists and
// keeps the byte in XML ones; both get what the rest of the system writes
// for it, U+FFFD.
std::string wellFormed(std::string_view text) {
    // Well-formed text is copied as it is; other text goes through UTF-16 and back, which does the
    // replacing.
    return isValidUtf8(text) ? std::string(text) : utf16ToUtf8(utf8ToUtf16(text));
}

// Returns a node the caller must own, or null when the value or something nested in it cannot be
// written. One bad item therefore fails the whole list instead of being left out.
plist_t toPlist(const Value& value, std::string* error) {
    switch (value.kind()) {
    case Value::Kind::Bool: return plist_new_bool(value.boolValue() ? 1 : 0);
    // A negative number travels as its two's complement bit pattern: -1 becomes
    // 18446744073709551615 here, and the cast in fromPlist turns it back into -1.
    case Value::Kind::Integer: return plist_new_uint(uint64_t(value.longLongValue()));
    // A real stays a real even when it is whole (3.0), so it reads back as
    // the kind it was written.
    case Value::Kind::Real:
    case Value::Kind::Decimal: return plist_new_real(value.doubleValue());
    case Value::Kind::String: return plist_new_string(wellFormed(value.str()).c_str());
    case Value::Kind::Data: {
        const auto& bytes = value.bytes();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Value::Kind::Array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : value.items()) {
            plist_t child = toPlist(item, error);
            if (!child) return nullptr;
            // The array takes ownership of the child, so the child must not be freed separately.
            plist_array_append_item(array.get(), child);
        }
        // Gives up ownership to the caller; returning get() instead would hand out a node already
        // freed.
        return array.release();
    }
    case Value::Kind::Dictionary: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.entries()) {
            if (!key.isString()) {
                if (error) *error = "property list dictionary key is not a string: " + key.description();
                return nullptr;
            }
            plist_t child = toPlist(item, error);
            if (!child) return nullptr;
            plist_dict_set_item(dict.get(), wellFormed(key.str()).c_str(), child);
        }
        return dict.release();
    }
    default:
        if (error) *error = "value cannot be written to a property list: " + value.description();
        return nullptr;
    }
}

// Borrows the node and copies its contents out, so the result stays valid after the tree is freed.
Value fromPlist(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value::boolean(flag != 0);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // libplist keeps signed integers in the same node; read them back as signed.
        return Value(int64_t(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return Value(number);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        Value result(text ? text : "");
        // libplist hands out an allocated copy of the text, which the caller must free; the same
        // goes for the data bytes below.
        std::free(text);
        return result;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Value result = Value::data(bytes, size_t(length));
        std::free(bytes);
        return result;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // A date becomes a plain real, 10 seconds and 500000 microseconds giving 10.5, so writing
        // it again yields a real and not a date.
        return Value(double(seconds) + microseconds / 1e6);
    }
    case PLIST_ARRAY: {
        // Stepping through: libplist finds an item by index from the start.
        Value result = Value::arrayWithCapacity(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            // A null item marks the end. Items still belong to the array and are not freed here;
            // the iterator is the caller's to free.
            if (!item) break;
            result.addObject(fromPlist(item));
        }
        std::free(iterator);
        return result;
    }
    case PLIST_DICT: {
        Value result = Value::dictionaryWithCapacity(plist_dict_get_size(node));
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // A null key marks the end. Each key is a copy to be freed on every turn, while the
            // item stays the dictionary's.
            if (!key) break;
            result.setObject(fromPlist(item), Value(key));
            std::free(key);
        }
        std::free(iterator);
        return result;
    }
    default: return Value::null();
    }
}

}  // namespace

std::vector<uint8_t> dataFromValue(const Value& value, Format format, std::string* error) {
    PlistPtr root(toPlist(value, error));
    // toPlist has already described the failure in error.
    if (!root) return {};
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary) {
        plist_to_bin(root.get(), &bytes, &length);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
    }
    // When the serialiser produces nothing, bytes stays null and length 0, which makes an empty
    // vector and is reported as a failure below.
    std::vector<uint8_t> out(bytes, bytes + length);
    std::free(bytes);
    if (out.empty() && error) *error = "property list could not be serialised";
    return out;
}

Value valueFromData(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "empty property list";
        return Value();
    }
    plist_t root = nullptr;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    // The leading bytes decide the parser, so callers need not know which format was written.
    if (plist_is_binary(text, uint32_t(bytes.size()))) {
        plist_from_bin(text, uint32_t(bytes.size()), &root);
    } else {
        plist_from_xml(text, uint32_t(bytes.size()), &root);
    }
    if (!root) {
        if (error) *error = "data is not a property list";
        return Value();
    }
    // Owns the tree until the return value has been built, then frees it.
    PlistPtr owner(root);
    return fromPlist(root);
}

}  // namespace hv::PropertyList
