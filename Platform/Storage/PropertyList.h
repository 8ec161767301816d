#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// Property lists (binary and XML) through libplist. Dictionaries need string
// keys; numbers become integers or reals (fractions exact as written are
// kept as reals), data stays data. Reading gives mutable containers. Any
// thread.
namespace PropertyList {

enum class Format { Binary, XML };

// Empty data and a message in error when the value cannot be written.
std::vector<uint8_t> dataFromValue(const Value& value, Format format, std::string* error = nullptr);
// Nil and a message in error when the bytes are no property list (either format).
Value valueFromData(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace PropertyList

}  // namespace hv
