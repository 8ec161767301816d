#pragma once

#include <functional>
#include <memory>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class AlertView;
class HVAlertPrompt;

// Party mode's authority above the server model: the password that guards
// it, switching it on and off, and the current-server announcement that
// makes the menus take the new restrictions. One for the program (its
// pending query is one slot: the prompt is modal). Main thread only.
class PartyModeGate {
public:
    static PartyModeGate& shared();

    // With a password stored asks for it: the right one runs the action, a
    // wrong or empty one or Cancel the error action, each on the next turn.
    // With none the action runs on the next turn and nothing is asked.
    void queryPassword(Selector<void()> action, Selector<void()> errorAction);
    // The prompt on screen, if any.
    HVAlertPrompt* prompt() const { return prompt_.lock().get(); }

    // Announces and stores "partyModeEnabled"; 0.7 s later the menus rebuild.
    void enablePartyMode(bool on);
    // The current server announced as changed 0.7 s from now, so that menus
    // and views rebuild with the restrictions.
    void announceServerChangeLater();

    // The stored password; empty when none (absent, no text or empty).
    static std::string storedPassword();

private:
    PartyModeGate();
    void answered(AlertView& prompt, int buttonIndex);

    Selector<void()> action_;
    Selector<void()> errorAction_;
    Selector<void()> chosen_;
    std::weak_ptr<HVAlertPrompt> prompt_;
    DeferEvent perform_;
    TimerEvent announce_;
};

}  // namespace hv
