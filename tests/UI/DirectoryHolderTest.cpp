#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "FakeBusService.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/DirectoryLock.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/DesktopBus.h"
#include "Platform/UI/DirectoryHolder.h"
#include "PrivateSessionBus.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

using State = DirectoryHolder::State;

std::string freshDirectory(const std::string& name) {
    return FileSystem::joinPath(FileSystem::temporaryDirectory(), name + "/data");
}

// A directory in the lock file's place: the file cannot be opened, so the
// lock cannot be had, as on a file system without a lock manager.
void makeTheLockUnavailable(const std::string& directory) {
    std::string lockFile = FileSystem::joinPath(directory, DirectoryLock::kFileName);
    std::filesystem::remove(lockFile);
    std::filesystem::create_directories(lockFile);
}

// A data directory of the test's own on a session bus of its own, where
// another program is a connection of the test's own owning the directory's
// name, as a run that holds the directory by the name alone does.
class DirectoryHolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        std::filesystem::remove_all(directory);
        // As the program's other users of the process's session connection
        // (the screen saver's inhibitor) do, it is kept open past a holder's end.
        sharedConnection = DesktopBus::session();
        ASSERT_NE(sharedConnection, nullptr);
    }
    void TearDown() override { g_clear_object(&sharedConnection); }

    std::unique_ptr<FakeBusService> anotherProgramOwningTheName() {
        return std::make_unique<FakeBusService>(bus.address(), id, "/org/hovra/Test",
                                                "<node><interface name='org.hovra.Test'/></node>",
                                                [](const std::string&, GVariant*) { return nullptr; });
    }
    bool nameIsFree() { return anotherProgramOwningTheName()->isServing(); }

    PrivateSessionBus bus;
    GDBusConnection* sharedConnection = nullptr;
    std::string directory = freshDirectory("holder");
    std::string id = DesktopInstance::idForDirectory("org.hovra.Hovra", directory);
};

struct Claim {
    const char* what;
    bool lockable;
    bool nameTaken;
    State expected;
};

// The lock decides; where it cannot be had, the name does. A name another
// program owns keeps this run off the directory even with the lock, which
// it then lets go. Holding the directory, this run owns the name and
// offers the hand-over under it, and gives the name up when it ends.
TEST_F(DirectoryHolderTest, TheLockDecidesAndWhereItCannotBeHadTheNameDoes) {
    const Claim claims[] = {
        {"lock, name free", true, false, State::HeldHere},
        {"lock, name taken", true, true, State::HeldElsewhere},
        {"no lock, name free", false, false, State::HeldHere},
        {"no lock, name taken", false, true, State::HeldElsewhere},
    };
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.what);
        std::filesystem::remove_all(directory);
        if (!claim.lockable) makeTheLockUnavailable(directory);
        std::unique_ptr<FakeBusService> other = claim.nameTaken ? anotherProgramOwningTheName() : nullptr;
        ASSERT_TRUE(!other || other->isServing());
        std::optional<DirectoryHolder> holder(std::in_place, directory, id);
        ASSERT_EQ(holder->state(), claim.expected);
        if (claim.lockable) {
            EXPECT_EQ(DirectoryLock(directory).state(), claim.nameTaken ? DirectoryLock::State::Held
                                                                        : DirectoryLock::State::HeldElsewhere);
        }
        if (claim.nameTaken) {
            EXPECT_EQ(holder->instance(), nullptr);
            continue;
        }
        ASSERT_NE(holder->instance(), nullptr);
        EXPECT_EQ(holder->instance()->nameOwner(), DesktopInstance::NameOwner::ThisRun);
        EXPECT_FALSE(nameIsFree());
        holder.reset();
        EXPECT_TRUE(nameIsFree()) << "once the holder has ended";
    }
}

// A directory another run has locked is held elsewhere: the bus is not
// asked, and its name stays free.
TEST_F(DirectoryHolderTest, ADirectoryLockedElsewhereIsHeldElsewhereWithoutAskingTheBus) {
    DirectoryLock elsewhere(directory);
    ASSERT_EQ(elsewhere.state(), DirectoryLock::State::Held);
    DirectoryHolder holder(directory, id);
    EXPECT_EQ(holder.state(), State::HeldElsewhere);
    EXPECT_EQ(holder.instance(), nullptr);
    EXPECT_TRUE(nameIsFree());
}

// Without a session bus the lock alone decides; with neither, the run goes
// on unguarded and says so.
TEST(DirectoryHolderWithoutABusTest, TheLockAloneDecidesAndWithNeitherTheRunGoesOnSayingSo) {
    ScopedEnvironment withoutBus(
        {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", FileSystem::temporaryDirectory()}});
    std::string directory = freshDirectory("no-bus");
    std::string id = DesktopInstance::idForDirectory("org.hovra.Hovra", directory);
    EXPECT_EQ(DirectoryHolder(directory, id).state(), State::HeldHere);

    makeTheLockUnavailable(directory);
    LogCapture log;
    DirectoryHolder holder(directory, id);
    EXPECT_EQ(holder.state(), State::Unguarded);
    ASSERT_NE(holder.instance(), nullptr);
    EXPECT_EQ(holder.instance()->nameOwner(), DesktopInstance::NameOwner::NotKnown);
    EXPECT_TRUE(log.contains("Cannot lock the data directory")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("another start could run on it too")) << testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace hv
