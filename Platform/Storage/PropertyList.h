#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// Property lists (binary and XML) through libplist. Every value reads back
// as the kind it was written: integers (64-bit, signed) as integers, reals
// (whole ones too) as reals, Booleans as Booleans, texts as texts (ill-formed
// bytes as U+FFFD), data as data, containers with their order. Decimals are
// written as the nearest real (a property list has no decimals), and so are
// integers beyond INT64_MAX. Dictionaries need text keys; null cannot be
// written. Reading gives mutable containers. Any thread.
namespace PropertyList {

enum class Format { Binary, XML };

// Empty data and a message in error when the value cannot be written.
std::vector<uint8_t> dataFromValue(const Value& value, Format format, std::string* error = nullptr);
// Nil and a message in error when the bytes are no property list (either format).
Value valueFromData(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace PropertyList

}  // namespace hv
