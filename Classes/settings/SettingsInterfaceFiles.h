#pragma once

namespace hv {

// The settings screens' interface files: "Text", a page whose view is a
// text view (the settings rows' help). Main thread only.
class SettingsInterfaceFiles {
public:
    static void registerAll();
};

}  // namespace hv
