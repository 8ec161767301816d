/*
 * Finds the password prompt by one of two routes: show() asks the running delegate, provided() the
 * provider installed here.
 */
#include "PasswordPrompt.h"

#include "AppDelegate.h"
#include "Platform/Foundation/HookSlot.h"

namespace hv {

namespace {

HookSlot<std::function<PasswordPrompt*()>>& provider() {
    static auto* slot = new HookSlot<std::function<PasswordPrompt*()>>;
    return *slot;
}

}  // namespace

PasswordPrompt* PasswordPrompt::show() { return AppDelegate::appDelegate()->showPasswordQuest(); }

Registration PasswordPrompt::setProvider(std::function<PasswordPrompt*()> prompt) {
    return provider().install(std::move(prompt));
}

// Null both when no provider is installed and when the provider itself returns null.
PasswordPrompt* PasswordPrompt::provided() { return provider() ? provider().get()() : nullptr; }

void PasswordPrompt::resetForTesting() { provider() = {}; }

}  // namespace hv
