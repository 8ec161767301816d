/*
 * Implements a dynamically typed value: a kind with either an inline scalar or a pointer to a
 * reference-counted node. Assignment shares the node, so a change made through one holder of a
 * container shows in the others until copy() or deepCopy() parts them. Container calls on another
 * kind give empty or Nil results and write nothing to the value. The kind decides every node cast
 * and the delete in release(), so the two must agree. Dictionary lookup rests on isEqual() and
 * hash(). The reference count is atomic, the contents of a node are not.
 */
#include "Value.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace hv {

std::string Object::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "<object %p>", static_cast<const void*>(this));
    return text;
}

namespace {

}  // namespace

// No virtual table: a value's kind says what its node is (see release()),
// which keeps eight bytes out of every node of a parsed tree.
struct Value::Node {
    // Starts at one for the Value that creates the node, so constructors adopt it without a
    // retain().
    std::atomic<uint32_t> references{1};

    static void* operator new(size_t size) { return SmallBlockPool::allocate(size); }
    // The size is that of the type named in the delete, so a node must be deleted as its exact
    // type to return the block under the size it was allocated with.
    static void operator delete(void* pointer, size_t size) { SmallBlockPool::release(pointer, size); }
};

namespace {

// A decimal's 128-bit mantissa wants 16-byte alignment, which pool blocks do
// not give; decimals are rare in replies.
struct DecimalNode final : Value::Node {
    explicit DecimalNode(const Decimal& number) : value(number) {}
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* pointer) { ::operator delete(pointer); }
    Decimal value;
};

// The text lives in the same block as the node, right after it: one block
// per string, of the exact length (plus a NUL), whatever that length is.
struct StringNode final : Value::Node {
    static StringNode* make(std::string_view text) {
        if (text.size() > UINT32_MAX) throw std::length_error("Value: string longer than 4 GB");
        // One block holds head, text and NUL: "hello" takes 8 + 5 + 1 = 14 bytes.
        auto* node = ::new (SmallBlockPool::allocate(blockSize(text.size()))) StringNode(uint32_t(text.size()));
        char* chars = node->chars();
        // An empty view may carry a null pointer, which memcpy may not be given even for zero
        // bytes.
        if (!text.empty()) std::memcpy(chars, text.data(), text.size());
        chars[text.size()] = '\0';
        return node;
    }
    static void destroy(StringNode* node) {
        // Read before the destructor ends the node's life. It must equal the size make() asked
        // for, which depends on the text and not on the type alone.
        size_t size = blockSize(node->length);
        node->~StringNode();
        SmallBlockPool::release(node, size);
    }
    std::string_view text() const { return std::string_view(reinterpret_cast<const char*>(this + 1), length); }

private:
    explicit StringNode(uint32_t textLength) : length(textLength) {}
    static size_t blockSize(size_t textLength) { return sizeof(StringNode) + textLength + 1; }
    char* chars() { return reinterpret_cast<char*>(this + 1); }
    uint32_t length;
};
static_assert(sizeof(StringNode) == 8, "a string's head is its count and its length");

struct ArrayNode final : Value::Node {
    Value::Items items;
};

// Small dictionaries are searched in order; past kIndexThreshold entries a
// hash index keeps lookups constant-time: open addressing over at least twice
// as many slots as entries, each slot an entry's position + 1 (0 is empty),
// four bytes a slot where a node-based map would take forty per entry. The
// index is maintained on every mutation, so concurrent readers never build it.
struct DictionaryNode final : Value::Node {
    static constexpr size_t kIndexThreshold = 8;
    uint32_t slotMask = 0;  // first, so that it fills the count's word
    Value::Entries entries;
    uint32_t* slots = nullptr;

    ~DictionaryNode() { dropIndex(); }

    bool indexed() const { return slots != nullptr; }
    // Returns the entry's position or npos. Without an index the hash is ignored, so callers may
    // pass 0 then. With one, probing ends at an empty slot, which exists because at most half the
    // slots are filled.
    template <class Matches>
    size_t find(size_t keyHash, Matches matches) const {
        if (indexed()) {
            for (size_t at = keyHash & slotMask;; at = (at + 1) & slotMask) {
                if (slots[at] == 0) return Value::npos;
                if (matches(entries[slots[at] - 1].first)) return slots[at] - 1;
            }
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (matches(entries[i].first)) return i;
        return Value::npos;
    }
    // The block's size comes from slotMask, so the mask is reset only after the release; find()
    // then goes back to searching in order.
    void dropIndex() {
        if (slots) SmallBlockPool::release(slots, (size_t(slotMask) + 1) * sizeof(uint32_t));
        slots = nullptr;
        slotMask = 0;
    }
    void rebuildIndex() {
        dropIndex();
        // Eight entries or fewer need no index, so a removal that shrinks nine to eight also drops
        // it.
        if (entries.size() <= kIndexThreshold) return;
        // A power of two, so that a mask can replace the modulo, and at least twice the entries: 9
        // to 16 entries take 32 slots, 17 take 64.
        size_t slotCount = 32;
        while (slotCount < 2 * entries.size()) slotCount *= 2;
        slots = static_cast<uint32_t*>(SmallBlockPool::allocate(slotCount * sizeof(uint32_t)));
        std::memset(slots, 0, slotCount * sizeof(uint32_t));
        slotMask = uint32_t(slotCount - 1);
        for (size_t i = 0; i < entries.size(); ++i) place(entries[i].first.hash(), i);
    }
    // Walks to the first free slot, wrapping at the end, and does not look for an equal key, so
    // the key must be new. Position 4 is stored as 5, leaving 0 for empty.
    void place(size_t keyHash, size_t position) {
        size_t at = keyHash & slotMask;
        while (slots[at] != 0) at = (at + 1) & slotMask;
        slots[at] = uint32_t(position + 1);
    }
    void append(Value key, Value value, size_t keyHash) {
        entries.emplace_back(std::move(key), std::move(value));
        // A 17th entry would want 34 slots of 32, so it goes to rebuildIndex(), which hashes every
        // key itself. That is why setObject() may pass 0 for a string key while there is no index.
        if (indexed() && 2 * entries.size() <= size_t(slotMask) + 1) {
            place(keyHash, entries.size() - 1);
        } else if (entries.size() > kIndexThreshold) {
            rebuildIndex();
        }
    }
};

struct DataNode final : Value::Node {
    std::vector<uint8_t> bytes;
};

struct ObjectNode final : Value::Node {
    explicit ObjectNode(std::shared_ptr<Object> value) : object(std::move(value)) {}
    std::shared_ptr<Object> object;
};

const Value::Items& emptyItems() {
    static const Value::Items empty;
    return empty;
}

const Value::Entries& emptyEntries() {
    static const Value::Entries empty;
    return empty;
}

const std::vector<uint8_t>& emptyBytes() {
    static const std::vector<uint8_t> empty;
    return empty;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The platform's leading-integer reading: blanks, an optional sign, digits.
// Saturates at the limits of the type.
int64_t leadingInteger(std::string_view text, int64_t minimum, int64_t maximum) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    // One sign at most is skipped, so "--5" stops at the second and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Negative numbers grow downward, because the minimum lies one further from zero than the
        // maximum and could not be reached by negating.
        if (negative) {
            // Checked before multiplying, as signed overflow is undefined. With INT_MIN as the
            // minimum, -214748364 followed by 8 passes and gives -2147483648; followed by 9 the
            // bound is -214748363 and the minimum is returned.
            if (value < (minimum + digit) / 10) return minimum;
            value = value * 10 - digit;
        } else {
            if (value > (maximum - digit) / 10) return maximum;
            value = value * 10 + digit;
        }
    }
    return value;
}

double leadingDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // from_chars takes a minus sign but no plus, so a plus is skipped here; text that does not
    // start with a number leaves 0.
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

std::string realText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Holds the shortest text that reads back as the same double, 0.1 giving "0.1". to_chars
    // writes no NUL, so the length comes from result.ptr.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Compares in 64 bits before narrowing, so the limits of To must fit in int64_t: 3000000000 as an
// int gives 2147483647.
template <class To>
To saturate(int64_t value) {
    if (value < int64_t(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (value > int64_t(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return To(value);
}

int64_t realToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The bound is 2 to the 63rd, the first double past INT64_MAX. With NaN gone as well, the
    // final cast sees just values in range, outside which it is undefined.
    if (value >= 9.2233720368547758e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return int64_t(value);
}

// isEqual() matches numbers across kinds, so their hashes have to meet too: 5 and 5.0 both hash as
// the integer 5, true and 1 both as 1.
size_t numberHash(const Value& value) {
    if (value.kind() == Value::Kind::Real) {
        double real = value.doubleValue();
        // The bound keeps the cast defined; larger and fractional numbers, NaN and the infinities
        // hash as doubles.
        if (real == std::trunc(real) && std::fabs(real) < 9.2e18) return std::hash<int64_t>()(int64_t(real));
        return std::hash<double>()(real);
    }
    if (value.kind() == Value::Kind::Decimal) {
        Decimal decimal = value.decimalValue();
        if (auto exact = decimal.exactInt64()) return std::hash<int64_t>()(*exact);
        return std::hash<double>()(decimal.toDouble());
    }
    return std::hash<int64_t>()(value.longLongValue());
}

void describe(const Value& value, std::string& out, int level);

void indent(std::string& out, int level) { out.append(size_t(level) * 4, ' '); }

void describeContainerElement(const Value& value, std::string& out, int level) {
    if (value.isString()) {
        std::string_view text = value.str();
        bool plain = !text.empty();
        for (char c : text)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/')) plain = false;
        if (plain) {
            out += text;
        } else {
            out += '"';
            for (char c : text) {
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            out += '"';
        }
        return;
    }
    describe(value, out, level);
}

void describe(const Value& value, std::string& out, int level) {
    switch (value.kind()) {
    case Value::Kind::Array: {
        // An array of 1 and 2 prints "(", each element on its own line one level deeper, then ")"
        // at the outer level; an empty one stays "()".
        out += "(";
        const auto& items = value.items();
        for (size_t i = 0; i < items.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            indent(out, level + 1);
            describeContainerElement(items[i], out, level + 1);
        }
        if (!items.empty()) {
            out += "\n";
            indent(out, level);
        }
        out += ")";
        return;
    }
    case Value::Kind::Dictionary: {
        out += "{";
        for (const auto& [key, element] : value.entries()) {
            out += "\n";
            indent(out, level + 1);
            describeContainerElement(key, out, level + 1);
            out += " = ";
            describeContainerElement(element, out, level + 1);
            out += ";";
        }
        if (value.count() != 0) {
            out += "\n";
            indent(out, level);
        }
        out += "}";
        return;
    }
    case Value::Kind::Data: {
        static const char* hex = "0123456789abcdef";
        out += "<";
        const auto& bytes = value.bytes();
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i != 0 && i % 4 == 0) out += ' ';
            out += hex[bytes[i] >> 4];
            out += hex[bytes[i] & 15];
        }
        out += ">";
        return;
    }
    default:
        out += value.description();
    }
}

}  // namespace

// ---- construction and lifetime ----

Value::Value(const Decimal& number) {
    // A whole number that fits in 64 bits is kept as an Integer, without a node, so the Decimal
    // kind holds just fractions and larger numbers.
    if (auto exact = number.exactInt64()) {
        kind_ = Kind::Integer;
        integer_ = *exact;
    } else {
        kind_ = Kind::Decimal;
        node_ = new DecimalNode(number);
    }
}

Value::Value(const char* text) : kind_(Kind::Nil), integer_(0) {
    if (text) {
        kind_ = Kind::String;
        node_ = StringNode::make(text);
    }
}

Value::Value(std::string_view text) : kind_(Kind::String), node_(StringNode::make(text)) {}

Value::Value(std::string&& text) : kind_(Kind::String), node_(StringNode::make(text)) {}

Value Value::fromUnsigned(uint64_t number) {
    // Goes through decimal text because integer_ is signed: 42 comes back as an Integer,
    // 18446744073709551615 stays a Decimal.
    Decimal decimal = *Decimal::fromString(std::to_string(number));
    return Value(decimal);
}

void Value::retain() const noexcept { node_->references.fetch_add(1, std::memory_order_relaxed); }

void Value::takeReferences(uint32_t count) const noexcept { node_->references.fetch_add(count, std::memory_order_relaxed); }

// Destroys nothing, even at zero, so the caller must keep a reference that ends through release().
// The release order lets the last holder there see this thread's writes.
void Value::dropReferences(uint32_t count) const noexcept { node_->references.fetch_sub(count, std::memory_order_release); }

Value& Value::operator=(const Value& other) noexcept {
    if (this != &other) {
        if (other.hasNode()) other.retain();
        if (hasNode()) release();
        kind_ = other.kind_;
        integer_ = other.integer_;
    }
    return *this;
}

// The last reference needs no atomic decrement: no other holder is left to
// take a new one, and the acquire load sees every earlier holder's writes.
// Most nodes of a parsed tree have one holder.
void Value::release() noexcept {
    if (node_->references.load(std::memory_order_acquire) != 1 &&
        node_->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Without virtual destructors, the cast picks the destructor and the block size. A new node
    // kind needs its own line here, or its nodes are never freed.
    switch (kind_) {
    case Kind::Decimal: delete static_cast<DecimalNode*>(node_); return;
    case Kind::String: StringNode::destroy(static_cast<StringNode*>(node_)); return;
    case Kind::Array: delete static_cast<ArrayNode*>(node_); return;
    case Kind::Dictionary: delete static_cast<DictionaryNode*>(node_); return;
    case Kind::Data: delete static_cast<DataNode*>(node_); return;
    case Kind::Object: delete static_cast<ObjectNode*>(node_); return;
    default: return;
    }
}

Value Value::null() {
    Value result;
    result.kind_ = Kind::Null;
    return result;
}

Value Value::boolean(bool flag) {
    Value result;
    result.kind_ = Kind::Bool;
    result.integer_ = 0;
    result.flag_ = flag;
    return result;
}

Value Value::array(std::initializer_list<Value> items) {
    auto* node = new ArrayNode;
    node->items.assign(items.begin(), items.end());
    return Value(Kind::Array, node);
}

Value Value::arrayWithCapacity(size_t capacity) {
    auto* node = new ArrayNode;
    node->items.reserve(capacity);
    return Value(Kind::Array, node);
}

Value Value::arrayOf(std::vector<Value> items) {
    auto* node = new ArrayNode;
    node->items.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return Value(Kind::Array, node);
}

Value Value::dictionary(std::initializer_list<Entry> entries) {
    Value result = dictionaryWithCapacity(entries.size());
    // Goes through setObject(), so a repeated key keeps its first place and takes the later value,
    // and a Nil value removes the key.
    for (const auto& [key, value] : entries) result.setObject(value, key);
    return result;
}

Value Value::dictionaryWithCapacity(size_t capacity) {
    auto* node = new DictionaryNode;
    node->entries.reserve(capacity);
    return Value(Kind::Dictionary, node);
}

Value Value::data(const void* bytes, size_t length) {
    auto* node = new DataNode;
    const auto* begin = static_cast<const uint8_t*>(bytes);
    if (length != 0) node->bytes.assign(begin, begin + length);
    return Value(Kind::Data, node);
}

Value Value::data(std::vector<uint8_t> bytes) {
    auto* node = new DataNode;
    node->bytes = std::move(bytes);
    return Value(Kind::Data, node);
}

Value Value::object(std::shared_ptr<Object> object) {
    // Keeps every Object node non-empty, which description() relies on when it calls through the
    // pointer.
    if (!object) return Value();
    return Value(Kind::Object, new ObjectNode(std::move(object)));
}

// ---- scalars ----

int Value::intValue() const {
    if (kind_ == Kind::String) return int(leadingInteger(str(), INT_MIN, INT_MAX));
    return saturate<int>(longLongValue());
}

int64_t Value::longLongValue() const {
    switch (kind_) {
    case Kind::Bool: return flag_ ? 1 : 0;
    case Kind::Integer: return integer_;
    case Kind::Real: return realToInt64(real_);
    case Kind::Decimal: return static_cast<DecimalNode*>(node_)->value.truncatedInt64();
    case Kind::String: return leadingInteger(str(), INT64_MIN, INT64_MAX);
    default: return 0;
    }
}

// Wraps instead of saturating: -1 gives 4294967295 and 4294967296 gives 0.
uint32_t Value::unsignedIntValue() const { return uint32_t(longLongValue()); }

double Value::doubleValue() const {
    switch (kind_) {
    case Kind::Bool: return flag_ ? 1 : 0;
    case Kind::Integer: return double(integer_);
    case Kind::Real: return real_;
    case Kind::Decimal: return static_cast<DecimalNode*>(node_)->value.toDouble();
    case Kind::String: return leadingDouble(str());
    default: return 0;
    }
}

bool Value::boolValue() const {
    switch (kind_) {
    case Kind::Bool: return flag_;
    case Kind::Integer: return integer_ != 0;
    case Kind::Real: return real_ != 0;
    case Kind::Decimal: return !static_cast<DecimalNode*>(node_)->value.isZero();
    case Kind::String: {
        // Skips blanks, one sign and leading zeros, then lets a single character decide: "007", "
        // +1" and "yes" are true, "000", "no" and "0.5" are false.
        std::string_view text = str();
        size_t i = 0;
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && text[i] == '0') ++i;
        return i < text.size() && std::strchr("YyTt123456789", text[i]) != nullptr;
    }
    default: return false;
    }
}

Decimal Value::decimalValue() const {
    switch (kind_) {
    case Kind::Decimal: return static_cast<DecimalNode*>(node_)->value;
    case Kind::Real: {
        // Goes through the shortest text, so 0.1 becomes the decimal 0.1 and not the binary
        // fraction behind it. Text that fromString() refuses gives a default Decimal.
        auto parsed = Decimal::fromString(realText(real_));
        return parsed ? *parsed : Decimal();
    }
    case Kind::String: {
        auto parsed = Decimal::fromString(str());
        return parsed ? *parsed : Decimal(longLongValue());
    }
    default: return Decimal(longLongValue());
    }
}

std::string Value::stringValue() const {
    switch (kind_) {
    case Kind::Bool: return flag_ ? "1" : "0";
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Real: return realText(real_);
    case Kind::Decimal: return static_cast<DecimalNode*>(node_)->value.toString();
    case Kind::String: return string();
    default: return description();
    }
}

std::string Value::description() const {
    switch (kind_) {
    case Kind::Nil: return "(null)";
    case Kind::Null: return "<null>";
    case Kind::Object: return static_cast<ObjectNode*>(node_)->object->description();
    case Kind::Array:
    case Kind::Dictionary:
    case Kind::Data: {
        std::string out;
        describe(*this, out, 0);
        return out;
    }
    // The kinds left are those stringValue() handles itself. Its own default calls back here, so a
    // new kind must get a case in one of the two, or they would call each other without end.
    default: return stringValue();
    }
}

std::string_view Value::str() const {
    // The view points into the node, so it must not outlive the last Value that holds it.
    return kind_ == Kind::String ? static_cast<StringNode*>(node_)->text() : std::string_view();
}

// ---- arrays ----

size_t Value::count() const {
    switch (kind_) {
    case Kind::Array: return static_cast<ArrayNode*>(node_)->items.size();
    case Kind::Dictionary: return static_cast<DictionaryNode*>(node_)->entries.size();
    case Kind::Data: return static_cast<DataNode*>(node_)->bytes.size();
    default: return 0;
    }
}

const Value::Items& Value::items() const {
    return kind_ == Kind::Array ? static_cast<ArrayNode*>(node_)->items : emptyItems();
}

Value::Items& Value::mutableItems() {
    // Takes the writes meant for another kind, so callers need no check. Each such call empties
    // it, along with what an earlier reference on this thread still shows.
    static thread_local Items scratch;
    if (kind_ != Kind::Array) {
        scratch.clear();
        return scratch;
    }
    return static_cast<ArrayNode*>(node_)->items;
}

Value Value::objectAtIndex(size_t index) const {
    const auto& list = items();
    return index < list.size() ? list[index] : Value();
}

Value Value::lastObject() const {
    const auto& list = items();
    return list.empty() ? Value() : list.back();
}

void Value::addObject(Value item) {
    if (kind_ == Kind::Array) static_cast<ArrayNode*>(node_)->items.push_back(std::move(item));
}

void Value::insertObject(Value item, size_t index) {
    if (kind_ != Kind::Array) return;
    auto& list = static_cast<ArrayNode*>(node_)->items;
    // An index equal to the size appends; a larger one is ignored.
    if (index <= list.size()) list.insert(list.begin() + std::ptrdiff_t(index), std::move(item));
}

void Value::removeObjectAtIndex(size_t index) {
    if (kind_ != Kind::Array) return;
    auto& list = static_cast<ArrayNode*>(node_)->items;
    if (index < list.size()) list.erase(list.begin() + std::ptrdiff_t(index));
}

void Value::replaceObjectAtIndex(size_t index, Value item) {
    if (kind_ != Kind::Array) return;
    auto& list = static_cast<ArrayNode*>(node_)->items;
    if (index < list.size()) list[index] = std::move(item);
}

void Value::removeAllObjects() {
    if (kind_ == Kind::Array) static_cast<ArrayNode*>(node_)->items.clear();
    if (kind_ == Kind::Dictionary) {
        auto* node = static_cast<DictionaryNode*>(node_);
        node->entries.clear();
        // Slots hold positions, which are all stale once the entries are gone.
        node->dropIndex();
    }
}

size_t Value::indexOfObject(const Value& item) const {
    const auto& list = items();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].isEqual(item)) return i;
    return npos;
}

bool Value::containsObject(const Value& item) const { return indexOfObject(item) != npos; }

// ---- dictionaries ----

Value Value::objectForKey(const Value& key) const {
    if (kind_ != Kind::Dictionary) return Value();
    if (key.isString()) return objectForKey(key.str());
    auto* node = static_cast<DictionaryNode*>(node_);
    size_t at = node->find(key.hash(), [&](const Value& candidate) { return candidate.isEqual(key); });
    // setObject() stores no Nil value, so Nil here means the key is absent.
    return at == npos ? Value() : node->entries[at].second;
}

Value Value::objectForKey(std::string_view key) const {
    if (kind_ != Kind::Dictionary) return Value();
    auto* node = static_cast<DictionaryNode*>(node_);
    // Must be the same hash that Value::hash() gives a string, because rebuildIndex() places keys
    // by that one.
    size_t keyHash = node->indexed() ? std::hash<std::string_view>()(key) : 0;
    size_t at = node->find(keyHash, [&](const Value& candidate) { return candidate.isString() && candidate.str() == key; });
    return at == npos ? Value() : node->entries[at].second;
}

// Takes both by value, so they hold their own references even when they come out of this
// dictionary. A Nil key is ignored. When an equal key is there, it stays as it is and just its
// value changes.
void Value::setObject(Value value, Value key) {
    if (kind_ != Kind::Dictionary || key.isNil()) return;
    if (value.isNil()) {
        removeObjectForKey(key);
        return;
    }
    auto* node = static_cast<DictionaryNode*>(node_);
    // Keys are nearly always strings: compare them as text, and hash only
    // when the dictionary is large enough to have an index.
    size_t at;
    size_t keyHash = 0;
    if (key.isString()) {
        std::string_view text = key.str();
        if (node->indexed()) keyHash = std::hash<std::string_view>()(text);
        at = node->find(keyHash, [&](const Value& candidate) {
            return candidate.isString() && (candidate.node_ == key.node_ || candidate.str() == text);
        });
    } else {
        keyHash = key.hash();
        at = node->find(keyHash, [&](const Value& candidate) { return candidate.isEqual(key); });
    }
    if (at != npos) {
        node->entries[at].second = std::move(value);
    } else {
        node->append(std::move(key), std::move(value), keyHash);
    }
}

void Value::removeObjectForKey(const Value& key) {
    if (kind_ != Kind::Dictionary) return;
    auto* node = static_cast<DictionaryNode*>(node_);
    size_t at = node->find(key.hash(), [&](const Value& candidate) { return candidate.isEqual(key); });
    if (at == npos) return;
    node->entries.erase(node->entries.begin() + std::ptrdiff_t(at));
    // Every entry after the erased one has moved down by one, so the slots' positions are wrong
    // and all keys are placed anew.
    if (node->indexed()) node->rebuildIndex();
}

void Value::addEntriesFromDictionary(const Value& other) {
    // Merging a dictionary into itself would change nothing, and setObject() would write to the
    // list being walked.
    if (other.isIdenticalTo(*this)) return;
    for (const auto& [key, value] : other.entries()) setObject(value, key);
}

std::vector<Value> Value::allKeys() const {
    std::vector<Value> keys;
    for (const auto& entry : entries()) keys.push_back(entry.first);
    return keys;
}

std::vector<Value> Value::allValues() const {
    std::vector<Value> values;
    for (const auto& entry : entries()) values.push_back(entry.second);
    return values;
}

const Value::Entries& Value::entries() const {
    return kind_ == Kind::Dictionary ? static_cast<DictionaryNode*>(node_)->entries : emptyEntries();
}

// ---- data and objects ----

const std::vector<uint8_t>& Value::bytes() const {
    return kind_ == Kind::Data ? static_cast<DataNode*>(node_)->bytes : emptyBytes();
}

std::vector<uint8_t>& Value::mutableBytes() {
    static thread_local std::vector<uint8_t> scratch;
    if (kind_ != Kind::Data) {
        scratch.clear();
        return scratch;
    }
    return static_cast<DataNode*>(node_)->bytes;
}

std::shared_ptr<Object> Value::objectValue() const {
    return kind_ == Kind::Object ? static_cast<ObjectNode*>(node_)->object : nullptr;
}

// ---- copies, equality, hashing ----

Value Value::copy() const {
    // Copies one level: the new container holds the same element nodes, so a change inside a
    // nested array shows in both.
    switch (kind_) {
    case Kind::Array: return arrayOf(std::vector<Value>(items().begin(), items().end()));
    case Kind::Dictionary: {
        Value result = dictionaryWithCapacity(count());
        auto* node = static_cast<DictionaryNode*>(result.node_);
        node->entries = entries();
        // Slots belong to one node, so the copied entries need an index of their own. Assigning
        // the entries directly skips the key search of setObject().
        node->rebuildIndex();
        return result;
    }
    case Kind::Data: return data(bytes());
    default: return *this;
    }
}

Value Value::deepCopy() const {
    switch (kind_) {
    case Kind::Array: {
        Value result = arrayWithCapacity(count());
        for (const auto& item : items()) result.addObject(item.deepCopy());
        return result;
    }
    case Kind::Dictionary: {
        Value result = dictionaryWithCapacity(count());
        for (const auto& [key, value] : entries()) result.setObject(value.deepCopy(), key);
        return result;
    }
    // Data gets its own bytes through copy(), while objects stay shared even here.
    default: return copy();
    }
}

bool Value::isIdenticalTo(const Value& other) const {
    if (kind_ != other.kind_) return false;
    // Two nodes may wrap one object, so the wrapped pointers are compared, not the nodes.
    if (kind_ == Kind::Object) return objectValue() == other.objectValue();
    // Depends on the order of the Kind enum: kinds from Array on compare by node, those before it
    // by content.
    if (kind_ >= Kind::Array) return node_ == other.node_;
    return isEqual(other);
}

bool Value::isEqual(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // Integers and booleans compare in 64 bits, as doubles would merge neighbours above 2 to
        // the 53rd; true equals 1.
        if ((kind_ == Kind::Integer || kind_ == Kind::Bool) && (other.kind_ == Kind::Integer || other.kind_ == Kind::Bool))
            return longLongValue() == other.longLongValue();
        // One Real makes both compare as doubles, so NaN equals no number, not even itself.
        if (kind_ == Kind::Real || other.kind_ == Kind::Real) return doubleValue() == other.doubleValue();
        return decimalValue() == other.decimalValue();
    }
    if (kind_ != other.kind_) return false;
    switch (kind_) {
    case Kind::Nil:
    case Kind::Null: return true;
    case Kind::String: return node_ == other.node_ || str() == other.str();
    case Kind::Data: return node_ == other.node_ || bytes() == other.bytes();
    case Kind::Object: return objectValue() == other.objectValue();
    case Kind::Array: {
        if (node_ == other.node_) return true;
        const auto &a = items(), &b = other.items();
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].isEqual(b[i])) return false;
        return true;
    }
    case Kind::Dictionary: {
        if (node_ == other.node_) return true;
        // With equal counts, finding each key of one side in the other is enough, and order does
        // not matter. A missing key gives Nil, which equals no stored value.
        if (count() != other.count()) return false;
        for (const auto& [key, value] : entries())
            if (!value.isEqual(other.objectForKey(key))) return false;
        return true;
    }
    default: return false;
    }
}

size_t Value::hash() const {
    switch (kind_) {
    case Kind::Nil: return 0;
    case Kind::Null: return 0x6e756c6c;
    case Kind::String: return std::hash<std::string_view>()(str());
    case Kind::Array:
    case Kind::Dictionary:
    // Equal containers have equal counts, and counting walks no elements. Different containers of
    // one size share a hash and are told apart by isEqual().
    case Kind::Data: return count();
    case Kind::Object: return std::hash<const void*>()(objectValue().get());
    default: return numberHash(*this);
    }
}

}  // namespace hv
