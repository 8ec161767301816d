#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Net/DesktopBusAddress.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

// A bus its variable names is known; one at a socket path only where the
// socket is there (a test names a system bus where none listens, so that the
// machine's stays out of reach). The session bus's usual socket is not there.
TEST(DesktopBusAddressTest, ABusNamedAtASocketPathIsKnownOnlyWhereItsSocketIs) {
    std::string folder = FileSystem::temporaryDirectory() + "/bus-address";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/socket");
    struct Case {
        const char* what;
        std::string address;
        bool known;
    };
    const Case cases[] = {
        {"its socket there", "unix:path=" + folder + "/socket", true},
        {"its socket there, a guid after it", "unix:path=" + folder + "/socket,guid=0123abcd", true},
        {"no socket there", "unix:path=" + folder + "/none", false},
        {"an abstract socket", "unix:abstract=/tmp/dbus-test", true},
        {"a TCP address", "tcp:host=127.0.0.1,port=1", true},
        {"nothing", "", false},
    };
    ScopedEnvironment runtime{{"XDG_RUNTIME_DIR", folder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment named{{"DBUS_SESSION_BUS_ADDRESS", c.address}, {"DBUS_SYSTEM_BUS_ADDRESS", c.address}};
        EXPECT_EQ(DesktopBusAddress::sessionIsKnown(), c.known);
        if (!c.address.empty()) EXPECT_EQ(DesktopBusAddress::systemIsKnown(), c.known);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace hv
