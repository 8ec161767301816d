#pragma once

namespace hv {

// The interface file "HVServerConfig" as code: a scroll view over the
// form (outlet "mainView", a control whose touch is "hitBackground") with
// the server's name, address and detected hardware address, the
// Wake-on-LAN section (two switches, the address and port fields, a help
// button) and the rescan section (the kind, its description, the button,
// progress, elapsed time and step, a help button), and a button to the
// server's information.
class ServerConfigInterfaceFile {
public:
    // Registers the file once; later calls do nothing.
    static void registerOnce();
};

}  // namespace hv
