#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Decimal.h"
#include "SmallBlockPool.h"

namespace hv {

// Any object that can sit in a collection beside the JSON-shaped values
// (an image, a server, a list). Its "%@" text is its description.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string description() const;
};

// The dynamic value of the system: nil, null, Boolean, number, string, array,
// dictionary, data or an arbitrary object. Containers and data have reference
// semantics: copying a Value shares them, so a holder that mutates a reply
// dictionary mutates it for every other holder; copy() makes a new container
// on purpose. Strings are UTF-8 and immutable. Numbers keep 64-bit integers
// exact and decimal fractions exact as written; Booleans are numbers to the
// accessors (true reads as 1) but stay distinct for the JSON writer. A value
// and its copies share their containers, so they belong to one thread at a
// time.
class Value {
public:
    enum class Kind : uint8_t { Nil, Null, Bool, Integer, Real, Decimal, String, Array, Dictionary, Data, Object };
    using Entry = std::pair<Value, Value>;
    using Items = std::vector<Value, PoolAllocator<Value>>;
    using Entries = std::vector<Entry, PoolAllocator<Entry>>;

    Value() noexcept : kind_(Kind::Nil), integer_(0) {}
    Value(std::nullptr_t) noexcept : Value() {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T number) : Value(fromIntegral(number)) {}
    Value(double number) noexcept : kind_(Kind::Real), real_(number) {}
    Value(const Decimal& number);
    Value(const char* text);
    Value(std::string_view text);
    Value(const std::string& text) : Value(std::string_view(text)) {}
    Value(std::string&& text);
    // Booleans are made explicitly, so a pointer never turns into one.
    Value(bool) = delete;

    // Inline: a parsed tree's values are moved and dropped many times each
    // while it is built and freed, and most of them hold no node.
    Value(const Value& other) noexcept : kind_(other.kind_), integer_(other.integer_) {
        if (hasNode()) retain();
    }
    Value(Value&& other) noexcept : kind_(other.kind_), integer_(other.integer_) {
        other.kind_ = Kind::Nil;
        other.integer_ = 0;
    }
    Value& operator=(const Value& other) noexcept;
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            if (hasNode()) release();
            kind_ = other.kind_;
            integer_ = other.integer_;
            other.kind_ = Kind::Nil;
            other.integer_ = 0;
        }
        return *this;
    }
    ~Value() {
        if (hasNode()) release();
    }

    static Value null();
    static Value boolean(bool flag);
    static Value array(std::initializer_list<Value> items = {});
    static Value arrayWithCapacity(size_t capacity);
    static Value arrayOf(std::vector<Value> items);
    static Value dictionary(std::initializer_list<Entry> entries = {});
    static Value dictionaryWithCapacity(size_t capacity);
    static Value data(const void* bytes, size_t length);
    static Value data(std::vector<uint8_t> bytes);
    static Value object(std::shared_ptr<Object> object);

    Kind kind() const { return kind_; }
    bool isNil() const { return kind_ == Kind::Nil; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    // Booleans count as numbers, as they do on the platform.
    bool isNumber() const { return kind_ >= Kind::Bool && kind_ <= Kind::Decimal; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isDictionary() const { return kind_ == Kind::Dictionary; }
    bool isData() const { return kind_ == Kind::Data; }
    bool isObject() const { return kind_ == Kind::Object; }
    explicit operator bool() const { return !isNil(); }

    // Conversions of numbers and strings, with the platform's rules: a string
    // reads its leading integer (blanks, sign, digits; 0 otherwise), clamped
    // on overflow; anything else reads 0.
    int intValue() const;
    int64_t longLongValue() const;
    uint32_t unsignedIntValue() const;
    double doubleValue() const;
    // Numbers: non-zero. Strings: "Y", "y", "T", "t" or a number 1-9 after
    // blanks, sign and zeros.
    bool boolValue() const;
    Decimal decimalValue() const;
    // The text of a number ("5", "2.5", true gives "1") or the string itself.
    std::string stringValue() const;
    // The "%@" text of any value.
    std::string description() const;

    // Strings: str() views the text (empty for anything but a string) and
    // lives as long as the string value; string() is a copy of it.
    std::string_view str() const;
    std::string string() const { return std::string(str()); }

    // Arrays. Out-of-range reads give nil; out-of-range writes do nothing.
    size_t count() const;  // arrays, dictionaries, data bytes; 0 otherwise
    Value objectAtIndex(size_t index) const;
    Value lastObject() const;
    void addObject(Value item);
    void insertObject(Value item, size_t index);
    void removeObjectAtIndex(size_t index);
    void replaceObjectAtIndex(size_t index, Value item);
    void removeAllObjects();  // arrays and dictionaries
    size_t indexOfObject(const Value& item) const;  // npos when absent
    bool containsObject(const Value& item) const;
    const Items& items() const;
    Items& mutableItems();
    static constexpr size_t npos = size_t(-1);

    // Dictionaries, in insertion order. Setting nil removes the key; setting
    // an existing key replaces its value in place.
    Value objectForKey(const Value& key) const;
    Value objectForKey(std::string_view key) const;
    Value objectForKey(const char* key) const { return objectForKey(std::string_view(key)); }
    Value objectForKey(const std::string& key) const { return objectForKey(std::string_view(key)); }
    Value operator[](std::string_view key) const { return objectForKey(key); }
    void setObject(Value value, Value key);
    void removeObjectForKey(const Value& key);
    void addEntriesFromDictionary(const Value& other);
    std::vector<Value> allKeys() const;
    std::vector<Value> allValues() const;
    const Entries& entries() const;

    // Data.
    const std::vector<uint8_t>& bytes() const;
    std::vector<uint8_t>& mutableBytes();

    // Objects.
    std::shared_ptr<Object> objectValue() const;
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(objectValue()); }

    // copy() and mutableCopy() make a new container holding the same elements
    // (the platform's shallow copy); scalars and strings are returned as they are.
    Value copy() const;
    Value mutableCopy() const { return copy(); }
    Value deepCopy() const;

    // Equality as the platform's isEqual: numbers by value (true equals 1),
    // strings by text, containers element by element, objects by identity.
    bool isEqual(const Value& other) const;
    bool operator==(const Value& other) const { return isEqual(other); }
    bool operator!=(const Value& other) const { return !isEqual(other); }
    // The same container, data or object, or equal scalars.
    bool isIdenticalTo(const Value& other) const;
    size_t hash() const;

    struct Node;

private:
    template <class T>
    static Value fromIntegral(T number) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (number > uint64_t(INT64_MAX)) return fromUnsigned(uint64_t(number));
        }
        Value result;
        result.kind_ = Kind::Integer;
        result.integer_ = int64_t(number);
        return result;
    }
    static Value fromUnsigned(uint64_t number);
    Value(Kind kind, Node* node) noexcept : kind_(kind), node_(node) {}
    friend class SharedValue;
    bool hasNode() const { return kind_ >= Kind::Decimal; }
    void retain() const noexcept;
    // References counted in bulk for SharedValue; dropping them never drops
    // the last one.
    void takeReferences(uint32_t count) const noexcept;
    void dropReferences(uint32_t count) const noexcept;
    // Drops this value's reference to its node (there must be one).
    void release() noexcept;

    Kind kind_;
    union {
        bool flag_;
        int64_t integer_;
        double real_;
        Node* node_;
    };
};

struct ValueHash {
    size_t operator()(const Value& value) const { return value.hash(); }
};

}  // namespace hv
