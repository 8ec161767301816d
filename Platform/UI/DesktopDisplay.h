#pragma once

namespace hv {

// Whether the environment names a display and does not ask to run headless
// (HOVRA_HEADLESS=1): a desktop the program shows itself on. Apart from
// GtkWindowHost, so that what only asks does not link the window host and,
// through its web views, WebKit.
class DesktopDisplay {
public:
    static bool named();
    // Whether the environment asks to run headless (HOVRA_HEADLESS=1).
    static bool headlessAsked();
};

}  // namespace hv
