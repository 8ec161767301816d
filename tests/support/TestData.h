#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

// The files kept in tests/data, mostly recorded exchanges of a real server.
// A file that is missing, or not JSON where JSON is asked for, fails the
// running test with its path named: the data ships with the project, so its
// absence is a fault, never a reason to skip.

// The file's bytes as text; nothing when it cannot be read.
std::optional<std::string> readTestData(const std::string& name);
// The file's object or array; nil when it cannot be read or parsed.
Value readTestJSON(const std::string& name);

}  // namespace hv
