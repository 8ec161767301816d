#include "PasswordPrompt.h"

#include "HovraAppAppDelegate.h"

namespace hv {

PasswordPrompt* PasswordPrompt::show() { return HovraAppAppDelegate::appDelegate()->showPasswordQuest(); }

}  // namespace hv
