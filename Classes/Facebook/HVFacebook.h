#pragma once

#include <memory>
#include <string>

#include "Classes/FBRequest/FBSessionDelegate.h"
#include "Classes/FBRequest/Facebook.h"

namespace hv {

// The program's one Facebook session. Its token and expiry outlive the run
// in the application state ("FBAccessToken", "FBExpirationDate"); the first
// log-in switches the program's Facebook entries on ("useHovraFacebook")
// and a log-out switches them off, each rebuilding the menus once. Main
// thread only.
class HVFacebook : public Facebook, public FBSessionDelegate {
public:
    static constexpr const char* kAppId = "482915730046621";
    static constexpr const char* kTokenKey = "FBAccessToken";
    static constexpr const char* kExpirationKey = "FBExpirationDate";
    static constexpr const char* kEnabledKey = "useHovraFacebook";
    static constexpr const char* kOnHomeKey = "facebookOnHome";

    // Made on first use with the stored token, when both token and expiry
    // were stored with their types; kept for the rest of the run.
    static std::shared_ptr<HVFacebook> sharedInstance();
    // The start of every address that brings a log-in back: "fb" + identifier.
    static std::string HovraAppUrl();
    static std::string appId() { return kAppId; }
    static bool isEnabled();

    HVFacebook();
    // The log-in dialog, asking to read and publish the stream for good.
    void authorize();
    void logout();
    // The home and My Apps menus are built again.
    static void refreshHomeMenu();

    void fbDidLogin() override;
    void fbDidLogout() override;

    // Forgets the session, so the next use restores it as a new run does.
    static void resetForTesting();

private:
    std::weak_ptr<FBSessionDelegate> self();
    void restoreSession();
};

}  // namespace hv
