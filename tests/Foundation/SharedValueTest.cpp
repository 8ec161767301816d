#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/SharedValue.h"

namespace hv {
namespace {

// Copies taken in batches must each hold a reference of their own: dropping
// some of them, replacing the shared value and making strings that would
// reuse a freed block must leave every remaining copy intact.
TEST(SharedValueTest, EveryCopyHoldsItsValueThroughBatchesAndReplacement) {
    const std::string text(40, 'k');
    std::vector<Value> copies;
    Value outlived;
    {
        SharedValue shared;
        shared.reset(Value(text));
        for (int i = 0; i < 200; ++i) copies.push_back(shared.share());
        outlived = shared.share();
        for (size_t i = 0; i < copies.size(); i += 2) copies[i] = Value();
        shared.reset(Value("replaced"));
        EXPECT_EQ(shared.share().string(), "replaced");
    }
    std::vector<Value> reusing;
    for (int i = 0; i < 300; ++i) reusing.emplace_back(std::string(40, 'r'));
    for (size_t i = 1; i < copies.size(); i += 2) ASSERT_EQ(copies[i].str(), text) << i;
    EXPECT_EQ(outlived.str(), text);
}

TEST(SharedValueTest, ScalarsAndNilAreHandedOutAsThemselves) {
    SharedValue shared;
    EXPECT_TRUE(shared.share().isNil());
    shared.reset(Value(7));
    EXPECT_EQ(shared.share().intValue(), 7);
    EXPECT_EQ(shared.value().intValue(), 7);
}

}  // namespace
}  // namespace hv
