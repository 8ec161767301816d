/*
 * Checks how the model and system version texts are put together from os-release and the values
 * uname reports. Most cases pass fixed texts to fromOsRelease, so they give the same result on any
 * machine. The last test compares the current host with a direct call to uname.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "Platform/Foundation/HostSystem.h"

namespace hv {
namespace {

// VERSION wins over VERSION_ID where both are given: the first row yields "12 (bookworm)", not
// "12". With neither, the version starts at the kernel, with no comma before it.
TEST(HostSystemTest, TheSystemComesFromOsReleaseAndTheKernelAndMachineFromUname) {
    struct Case {
        const char* what;
        const char* osRelease;
        std::string model;
        std::string systemVersion;
    };
    const Case cases[] = {
        {"a release with its code name",
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
         "VERSION=\"12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux (x86_64)", "12 (bookworm), Linux 6.1.0-18-amd64"},
        {"a number alone, unquoted, after a comment", "# made by the vendor\nNAME=Fedora Linux\nVERSION_ID=40\n",
         "Fedora Linux (x86_64)", "40, Linux 6.1.0-18-amd64"},
        {"single quotes and escapes", "NAME='Hov \"Ra\"'\nVERSION=\"1 \\\"edge\\\"\"\n", "Hov \"Ra\" (x86_64)",
         "1 \"edge\", Linux 6.1.0-18-amd64"},
        {"a rolling release tells no version", "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n", "Arch Linux (x86_64)",
         "Linux 6.1.0-18-amd64"},
        {"no os-release: the kernel names the system", "", "Linux (x86_64)", "Linux 6.1.0-18-amd64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostSystem host = HostSystem::fromOsRelease(c.osRelease, "Linux", "6.1.0-18-amd64", "x86_64");
        EXPECT_EQ(host.model(), c.model);
        EXPECT_EQ(host.systemVersion(), c.systemVersion);
    }
}

TEST(HostSystemTest, ThisMachineIsTheOneUnameDescribes) {
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    const HostSystem& host = HostSystem::current();
    EXPECT_EQ(host.machine, system.machine);
    EXPECT_EQ(host.kernel, std::string(system.sysname) + " " + system.release);
    // The name differs from machine to machine, so only its presence can be checked.
    EXPECT_FALSE(host.name.empty());
}

}  // namespace
}  // namespace hv
