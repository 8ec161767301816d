/*
 * Loads test files from under HOVRA_TEST_DATA_DIR, as text or, built on that, as parsed JSON.
 * Failures are recorded with ADD_FAILURE, which lets the test run on, so callers still have to
 * handle an empty result.
 */
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

namespace {

std::string testDataPath(const std::string& name) { return FileSystem::joinPath(HOVRA_TEST_DATA_DIR, name); }

}  // namespace

std::optional<std::string> readTestData(const std::string& name) {
    auto bytes = FileSystem::readFile(testDataPath(name));
    if (!bytes) {
        ADD_FAILURE() << "missing test data file " << testDataPath(name);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

Value readTestJSON(const std::string& name) {
    auto text = readTestData(name);
    // readTestData has already recorded the failure.
    if (!text) return Value();
    Value value = JSONValue(*text);
    if (!value) ADD_FAILURE() << "test data file " << testDataPath(name) << " is not a JSON object or array";
    return value;
}

}  // namespace hv
