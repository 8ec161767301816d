#include "Platform/Foundation/HookSlot.h"

#include <functional>

#include <gtest/gtest.h>

namespace hv {

// Two owners install in turn (a test's fixture and the program's start-up,
// say): neither token may take out the other's hook.
TEST(HookSlotTest, ATokenTakesOutOnlyItsOwnHook) {
    HookSlot<std::function<int()>> slot;
    EXPECT_FALSE(slot);

    Registration first = slot.install([] { return 1; });
    Registration second = slot.install([] { return 2; });
    EXPECT_EQ(slot.get()(), 2);

    first.reset();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot.get()(), 2);

    second.reset();
    EXPECT_FALSE(slot);
}

TEST(HookSlotTest, AReplacedSlotForgetsEveryTokenIssuedBefore) {
    int target = 0;
    HookSlot<int*> slot;
    Registration token = slot.install(&target);
    slot = HookSlot<int*>();
    Registration later = slot.install(&target);
    token.reset();
    EXPECT_EQ(slot.get(), &target);
}

}  // namespace hv
