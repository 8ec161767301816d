#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/DesktopInstance.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

// A fresh directory of the test's own, and the current directory inside it.
class DesktopInstanceIdTest : public testing::Test {
protected:
    void SetUp() override {
        root = FileSystem::temporaryDirectory() + "/hovra-instance-XXXXXX";
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        root = std::filesystem::canonical(root).string();
        std::filesystem::create_directories(root + "/data");
        std::filesystem::create_directory_symlink(root + "/data", root + "/link");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    std::string id(const std::string& directory) { return DesktopInstance::idForDirectory("org.hovra.Hovra", directory); }

    std::string root;
    std::filesystem::path previous;
};

struct Spelling {
    std::string given;
    // The directory it names, under the test's root.
    std::string directory;
};

// Every spelling of one directory names one instance, the same before the
// directory is made and after: a first start may make it, and the next
// start must meet the first. Another directory names another.
TEST_F(DesktopInstanceIdTest, OneDirectoryHowEverSpelledNamesOneInstanceMadeOrNot) {
    const std::string parent = "../" + std::filesystem::path(root).filename().string();
    const Spelling spellings[] = {
        {root + "/d1", "d1"},          {root + "/d1/", "d1"},         {root + "//d1//", "d1"},
        {root + "/d1/.", "d1"},        {root + "/d1/sub/..", "d1"},   {root + "/missing/../d1", "d1"},
        {"d1", "d1"},                  {"./d1/", "d1"},               {parent + "/d1/.", "d1"},
        {root + "/link/d2/", "data/d2"}, {"link/d2/.", "data/d2"},
    };
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.given);
        const std::string directory = root + "/" + spelling.directory;
        std::filesystem::remove(directory);
        const std::string missing = id(spelling.given);
        std::filesystem::create_directories(directory);
        EXPECT_EQ(missing, id(directory)) << "before it is made";
        EXPECT_EQ(id(spelling.given), id(directory)) << "once made";
        EXPECT_TRUE(g_application_id_is_valid(missing.c_str())) << missing;
        EXPECT_TRUE(missing.starts_with("org.hovra.Hovra.d")) << missing;
    }
    EXPECT_EQ(id(root + "/link"), id(root + "/data"));
    EXPECT_NE(id(root + "/d1"), id(root + "/data/d2"));
    EXPECT_NE(id(root + "/d1"), id(root + "/data"));
}

// Where no session bus is known nothing is offered, and a later start
// hears that it has no bus to ask on.
TEST(DesktopInstanceTest, WithoutASessionBusNothingIsOfferedOrHandedOver) {
    ScopedEnvironment withoutBus(
        {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", FileSystem::temporaryDirectory()}});
    std::string id = DesktopInstance::idForDirectory("org.hovra.Hovra", FileSystem::temporaryDirectory());
    DesktopInstance instance(id);
    EXPECT_EQ(instance.nameOwner(), DesktopInstance::NameOwner::NotKnown);
    EXPECT_EQ(DesktopInstance::handOff(id, "hovra://http://127.0.0.1:9/radio/live.mp3", std::chrono::steady_clock::now()),
              DesktopInstance::HandOver::NoBus);
}

}  // namespace
}  // namespace hv
