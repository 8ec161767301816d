/*
 * Runs an action behind the stored party mode password and switches party mode on or off. A query
 * parks both actions until the prompt is answered; the one picked moves to chosen_, and perform_
 * runs it on a later turn. Switching and announcing share the announce_ timer.
 */
#include "PartyModeGate.h"

#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSettings.h"
#include "Classes/appstate/StringTable.h"
#include "HVAlertPrompt.h"

namespace hv {

namespace {

constexpr TimeInterval kPartyModeAnnounceDelay = 0.7;

}  // namespace

PartyModeGate& PartyModeGate::shared() {
    static PartyModeGate gate;
    return gate;
}

PartyModeGate::PartyModeGate()
    : perform_([this] {
          // The slot is emptied before the call, so an action that starts a new query can fill
          // chosen_ again without it being wiped afterwards.
          Selector<void()> chosen = std::exchange(chosen_, nullptr);
          if (chosen) chosen();
      }),
      announce_([] {
          HVServer* current = HVServer::currentServer();
          // The same server goes in as both arguments: nothing is switched, listeners are only
          // made to react as if it were.
          HVServer::launchNotifications(HVServer::EventCurrentServerChanged, current, current);
      }) {}

std::string PartyModeGate::storedPassword() {
    Value stored = AppState::get(Value("PartyModePassword"));
    return stored.isString() ? stored.stringValue() : std::string();
}

void PartyModeGate::queryPassword(Selector<void()> action, Selector<void()> errorAction) {
    if (storedPassword().empty()) {
        chosen_ = std::move(action);
        if (chosen_) perform_.schedule();
        return;
    }
    action_ = std::move(action);
    errorAction_ = std::move(errorAction);
    auto prompt = std::make_shared<HVAlertPrompt>(StringTable::text("SETUP_AUTHORIZE", "Password Protection"), "\n\n",
                                                  StringTable::text("CANCEL", "Cancel"),
                                                  StringTable::text("CONTROLPANEL_OK", "OK"));
    prompt->setWillDismissHandler(this, [this](AlertView& alert, int index) { answered(alert, index); });
    prompt_ = prompt;
    prompt->show();
}

void PartyModeGate::answered(AlertView& alert, int buttonIndex) {
    auto& prompt = static_cast<HVAlertPrompt&>(alert);
    // Read again at answer time, so the password stored now decides, not the one stored when the
    // prompt opened. Button 0 is Cancel.
    std::string password = storedPassword();
    bool right = buttonIndex != 0 && !password.empty() && prompt.enteredText() == password;
    chosen_ = right ? std::move(action_) : std::move(errorAction_);
    // Both slots are cleared, so whatever the action not chosen holds is released too.
    action_ = nullptr;
    errorAction_ = nullptr;
    if (chosen_) perform_.schedule();
}

void PartyModeGate::enablePartyMode(bool on) {
    BVSettings::executeSettingsKey("partyModeEnabled", on);
    AppState::add(Value::boolean(on), Value("partyModeEnabled"), true);
    announceServerChangeLater();
}

void PartyModeGate::announceServerChangeLater() { announce_.schedule(kPartyModeAnnounceDelay); }

}  // namespace hv
