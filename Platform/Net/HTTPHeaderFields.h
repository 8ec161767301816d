#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hv {

// The header fields of a request or response, in the order they were set or
// received. Names compare without regard to case, as HTTP wants. Any thread;
// one set of fields is not shared between threads without a lock.
class HTTPHeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    // Every value of that name joined by ", " (the platform's reading of a
    // repeated field); nullopt when there is none.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of that name, one per received field.
    std::vector<std::string> values(std::string_view name) const;
    // Replaces every field of that name by one.
    void set(std::string_view name, std::string_view value);
    // Adds one more field of that name.
    void add(std::string_view name, std::string_view value);
    void remove(std::string_view name);

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

}  // namespace hv
