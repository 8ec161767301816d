/*
 * Checks which owner closes a file descriptor, and when. Each test starts with both ends of a
 * fresh pipe, hands them to owners and asks the kernel which are still open; the teardown closes
 * what is left.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/Foundation/UniqueFd.h"

namespace hv {
namespace {

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

class UniqueFdTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(ends), 0); }
    void TearDown() override {
        for (int fd : ends)
            if (isOpen(fd)) close(fd);
    }
    int ends[2] = {-1, -1};
};

TEST_F(UniqueFdTest, OnlyTheLastOwnerClosesAndReplacingClosesTheOldOne) {
    {
        UniqueFd first(ends[0]);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.isValid());
        UniqueFd third(ends[1]);
        third = std::move(second);
        EXPECT_FALSE(isOpen(ends[1]));
        EXPECT_TRUE(isOpen(ends[0]));

        // The self-move must leave third owning ends[0]; had it let go, the reset below would
        // merely adopt a descriptor it did not hold.
        UniqueFd& same = third;
        third = std::move(same);
        third.reset(ends[0]);
        EXPECT_TRUE(isOpen(ends[0])) << "taking its own descriptor again must not close it";
    }
    EXPECT_FALSE(isOpen(ends[0]));
}

TEST_F(UniqueFdTest, ReleaseGivesTheDescriptorUpStillOpen) {
    {
        UniqueFd owner(ends[0]);
        // From here the owner's destructor has nothing to close.
        EXPECT_EQ(owner.release(), ends[0]);
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(isOpen(ends[0]));
}

}  // namespace
}  // namespace hv
