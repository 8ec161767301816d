#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/DesktopInstance.h"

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

// Every spelling of one directory names one instance, also before the
// directory is made; another directory names another.
TEST_F(DesktopInstanceIdTest, OneDirectoryHowEverSpelledNamesOneInstance) {
    const std::string data = id(root + "/data");
    EXPECT_TRUE(g_application_id_is_valid(data.c_str())) << data;
    EXPECT_TRUE(data.starts_with("org.hovra.Hovra.d")) << data;
    for (const std::string& same : {root + "/data/", root + "/./data", root + "/data/../data", std::string("data"),
                                    std::string("./data/"), root + "/link"})
        EXPECT_EQ(id(same), data) << same;

    const std::string later = id(root + "/later");
    std::filesystem::create_directory(root + "/later");
    EXPECT_EQ(id(root + "/later"), later) << "once made";
    EXPECT_TRUE(g_application_id_is_valid(later.c_str())) << later;
    EXPECT_NE(later, data);
}

// Where no session bus is known the program runs alone: nothing to hand
// over to, nothing to register.
TEST(DesktopInstanceTest, WithoutASessionBusEveryStartRunsAlone) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", FileSystem::temporaryDirectory().c_str(), 1);
    DesktopInstance instance(DesktopInstance::idForDirectory("org.hovra.Hovra", FileSystem::temporaryDirectory()));
    EXPECT_EQ(instance.role(), DesktopInstance::Role::Alone);
    EXPECT_FALSE(instance.handOff("hovra://http://127.0.0.1:9/radio/live.mp3"));
}

}  // namespace
}  // namespace hv
