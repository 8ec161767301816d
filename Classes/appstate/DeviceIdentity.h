#pragma once

#include <string>

namespace hv {

// What the system tells servers about this device and program: its
// identifier, its hardware address, the program's version, what the
// platform can do. Main thread only.
class DeviceIdentity {
public:
    // The device's identifier: 32 hexadecimal digits, made once and kept.
    static std::string UUID();
    // The hardware address announced to servers, in lower case;
    // "00:00:00:00:00:00" while none is known.
    static std::string MAC();
    // What a connection found; kept for the next run. Ignored while a given
    // address stands.
    static void setMAC(const std::string& mac);
    // A hardware address the user gave stands for the device for the whole
    // run: what a connection finds does not replace it. "" forgets it.
    static void setGivenMAC(const std::string& mac);

    // The program's version text ("CFBundleVersion"), sent in the
    // User-Agent of server requests and the handshake.
    static std::string bundleVersion();
    static bool doesMultitask();
    // Whether the program's window first showed in portrait; the
    // now-playing panel notes it when it loads.
    static void setFinishedLaunchingInPortrait();
    static bool didFinishLaunchingInPortrait();

    // Forgets what this run cached, as a restart does.
    static void resetForTesting();
};

}  // namespace hv
