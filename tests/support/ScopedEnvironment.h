#pragma once

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace hv {

// Environment variables changed for a scope: each is given back, at the
// scope's end, the value it had before its first change (or unset again).
// The test programs run whole and shuffled, so a variable a case or a
// fixture changes must not reach the next case.
class ScopedEnvironment {
public:
    using Setting = std::pair<const char*, std::optional<std::string>>;

    ScopedEnvironment() = default;
    explicit ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const auto& [name, value] : settings) set(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) put(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // nullptr (or nullopt) unsets the variable.
    void set(const std::string& name, const char* value) {
        set(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        put(name, value);
    }

private:
    static void put(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace hv
