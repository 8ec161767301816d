/*
 * Builds the server settings form in code and registers its builder under the name
 * "HVServerConfig". The builder makes the root view, the scroll view and the form, then three
 * section functions fill the form from top to bottom with fixed frames. Each part goes through one
 * helper, which adds it to the form and connects it to the owner's outlet; controls are wired to
 * the owner's actions by name. Nothing is kept after building, so these outlet and action names
 * are what ties the form to its owner: renaming one here means renaming it there.
 */
#include "ServerConfigInterfaceFile.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ProgressView.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"

namespace hv {

namespace {

constexpr double kServerConfigWidth = 347;
constexpr double kServerConfigHeight = 640;
constexpr double kServerConfigMargin = 16;
// A full row is 347 - 2 * 16 = 315 wide and ends at 331.
constexpr double kServerConfigInner = kServerConfigWidth - 2 * kServerConfigMargin;

// Holds plain references, so it must not outlive the owner or the form; serverConfig keeps it as a
// local while both exist.
class ServerConfigForm {
public:
    ServerConfigForm(InterfaceFileOwner& owner, View& form) : owner_(owner), form_(form) {}

    // A null outlet adds the view without connecting it, as for the "Server Information" button.
    // The view comes back with its own type, so that a caller can go on setting it up.
    template <class Kind>
    std::shared_ptr<Kind> add(const char* outlet, std::shared_ptr<Kind> view) {
        form_.addSubview(view);
        if (outlet) owner_.connectOutlet(outlet, view);
        return view;
    }
    std::shared_ptr<Label> label(const char* outlet, const Rect& frame, double size, bool bold = false) {
        auto made = std::make_shared<Label>(frame);
        made->setFont(bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size));
        made->setBackgroundColor(Color::clear());
        return add(outlet, made);
    }
    // Correction and capitalisation are off, so that names and hardware addresses stay as typed.
    std::shared_ptr<TextField> field(const char* outlet, const Rect& frame, KeyboardType keyboard) {
        auto made = std::make_shared<TextField>(frame);
        made->setBorderStyle(TextBorderStyle::RoundedRect);
        made->setKeyboardType(keyboard);
        made->setAutocorrectionType(TextAutocorrectionType::No);
        made->setAutocapitalizationType(TextAutocapitalizationType::None);
        made->setReturnKeyType(ReturnKeyType::Done);
        return add(outlet, made);
    }
    // Right-aligned with the full rows: the left edge is 347 - 16 - 94 = 237 and the right edge
    // 331. The owner hears of changes through "doSwitch", the same action for both switches, so it
    // has to tell them apart by the control it is given.
    std::shared_ptr<Switch> toggle(const char* outlet, double y) {
        auto made = add(outlet, std::make_shared<Switch>(Rect{kServerConfigWidth - kServerConfigMargin - 94, y, 94, 27}));
        wire(*made, "doSwitch", ValueChanged);
        return made;
    }
    std::shared_ptr<Button> button(const char* outlet, const Rect& frame, const char* title, const char* action) {
        auto made = add(outlet, std::make_shared<Button>(frame, ButtonType::RoundedRect));
        made->setTitle(title, StateNormal);
        wire(*made, action, TouchUpInside);
        return made;
    }
    // The action is looked up once, while the form is built. If the owner has none of that name,
    // the control is shown but gets no target.
    void wire(Control& control, const char* action, unsigned events) {
        if (auto found = owner_.actionNamed(action)) control.addTarget(&owner_, found, events);
    }

private:
    InterfaceFileOwner& owner_;
    View& form_;
};

// Only the heading gets its text here; the other labels of the form are left for the owner to fill
// through their outlets.
void serverConfigIdentity(ServerConfigForm& form) {
    const double m = kServerConfigMargin, w = kServerConfigInner;
    form.label("serverSettings", {m, 12, w, 24}, 20, true)->setText("Server Settings");
    form.field("serverName", {m, 44, w, 31}, KeyboardType::Default);
    form.label("url", {m, 82, w, 18}, 14);
    form.label("detectedMAC", {m, 102, w, 18}, 14);
    form.button(nullptr, {m, 126, w, 32}, "Server Information", "showServerInfo");
}

// Captions beside a switch are 315 - 100 = 215 wide and end at 231, 6 before the switch at 237.
// Captions beside a field end at 76, the field runs from 86 to 331.
void serverConfigWakeOnLan(ServerConfigForm& form) {
    const double m = kServerConfigMargin, w = kServerConfigInner;
    form.label("WOLText", {m, 176, w - 40, 24}, 18, true);
    form.button("WOLHelp", {kServerConfigWidth - m - 30, 174, 30, 28}, "?", "showWOLHelp");
    form.label("useWOLText", {m, 212, w - 100, 27}, 16);
    form.toggle("useWOL", 212);
    form.label("manualWOLText", {m, 248, w - 100, 27}, 16);
    form.toggle("manualWOL", 248);
    form.label("MACText", {m, 286, 60, 31}, 16);
    form.field("MAC", {m + 70, 286, w - 70, 31}, KeyboardType::ASCIICapable);
    form.label("portText", {m, 324, 60, 31}, 16);
    form.field("port", {m + 70, 324, w - 70, 31}, KeyboardType::NumberPad);
}

void serverConfigScanner(ServerConfigForm& form) {
    const double m = kServerConfigMargin, w = kServerConfigInner;
    form.label("scannerLabel", {m, 374, w - 40, 24}, 18, true);
    form.button("scannerHelp", {kServerConfigWidth - m - 30, 372, 30, 28}, "?", "showScannerHelp");
    auto mode = form.add("scannerMode", std::make_shared<SegmentedControl>(
                                            std::vector<std::string>{"New", "Everything", "Playlists"},
                                            Rect{m, 408, w, 32}));
    // "New" is chosen before the action is wired, so this first choice cannot reach
    // "changeScannerMode".
    mode->setSelectedSegmentIndex(0);
    form.wire(*mode, "changeScannerMode", ValueChanged);
    form.label("scannerModeDesc", {m, 446, w, 20}, 14);
    form.button("scannerButton", {m, 474, w, 36}, "Rescan", "scannerStartStop");
    // Progress, elapsed time and step start hidden, and the owner shows them through their
    // outlets. The frames are fixed, so showing them moves nothing else.
    form.add("scannerProgress", std::make_shared<ProgressView>(Rect{m, 522, w, 9}))->setHidden(true);
    form.label("scannerElapsed", {m, 538, w, 18}, 14)->setHidden(true);
    form.label("scannerDescription", {m, 560, w, 36}, 14)->setHidden(true);
}

std::shared_ptr<View> serverConfig(InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{0, 0, kServerConfigWidth, kServerConfigHeight});
    view->setAutoresizesSubviews(true);
    owner.connectOutlet("view", view);
    auto scroll = std::make_shared<ScrollView>(view->bounds());
    view->addSubview(scroll);
    owner.connectOutlet("scrollView", scroll);
    // The form is a control, not a plain view, because only a control can be wired to an action
    // such as "hitBackground".
    auto form = std::make_shared<Control>(Rect{0, 0, kServerConfigWidth, kServerConfigHeight});
    scroll->addSubview(form);
    owner.connectOutlet("mainView", form);
    ServerConfigForm parts(owner, *form);
    parts.wire(*form, "hitBackground", TouchDown);
    serverConfigIdentity(parts);
    serverConfigWakeOnLan(parts);
    serverConfigScanner(parts);
    return view;
}

}  // namespace

void ServerConfigInterfaceFile::registerOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Hands over the function itself, so each form is built for the owner passed to it.
    InterfaceFile::registerBuilder("HVServerConfig", serverConfig);
}

}  // namespace hv
