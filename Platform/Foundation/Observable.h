#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Registration.h"
#include "Value.h"

namespace hv {

// Key-value observation for model objects: observers are registered per key
// and hear the old and the new value after each change; setters change a
// property only when the value differs, so a repeated identical value
// notifies no one. The thread of the model (the main thread for the models
// of this system).
class Observable {
public:
    using Handler = std::function<void(std::string_view key, const Value& oldValue, const Value& newValue)>;

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    // The token removes this one observation; removeObserver removes the
    // observer's observations, token or not.
    [[nodiscard]] Registration addObserver(std::string_view key, const void* observer, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view key);
    size_t observerCount(std::string_view key) const;

protected:
    // Calls the key's observers, in registration order.
    void didChange(std::string_view key, const Value& oldValue, const Value& newValue);

    // Sets the field and notifies when the value differs. Returns whether it changed.
    template <class T>
    bool setIfChanged(std::string_view key, T& field, const T& value) {
        if (field == value) return false;
        Value oldValue = toValue(field);
        field = value;
        didChange(key, oldValue, toValue(field));
        return true;
    }
    bool setIfChanged(std::string_view key, Value& field, const Value& value) {
        if (field.isEqual(value) && field.kind() == value.kind()) return false;
        Value oldValue = field;
        field = value;
        didChange(key, oldValue, field);
        return true;
    }

private:
    static Value toValue(const Value& value) { return value; }
    static Value toValue(const std::string& value) { return Value(value); }
    static Value toValue(bool value) { return Value::boolean(value); }
    template <class T>
    static Value toValue(const T& value) {
        return Value(value);
    }

    struct Entry {
        std::string key;
        const void* observer;
        Handler handler;
        bool active = true;
    };
    template <class Matches>
    void removeWhere(Matches matches);

    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
};

}  // namespace hv
