#pragma once

#include <memory>

#include "Classes/Facebook/HVFacebook.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "tests/FBRequest/FBDialogTestSupport.h"

namespace hv {

// Counts the menus being rebuilt: the current server announced anew.
struct MenuRebuilds : ServerAnnounce {
    int count = 0;
    void notifyServerChange(const Notification&) override { ++count; }
};

// The program's session on the fake site: nothing stored from before, a
// current server (that never connects) whose announcements are counted.
class FacebookSessionTest : public FacebookUITest {
protected:
    void SetUp() override {
        FacebookUITest::SetUp();
        forgetSession();
        server = HVServer::initWithURLString("127.0.0.1:1");
        heard = HVServer::registerServerNotifier(&rebuilds, HVServer::EventCurrentServerChanged);
        rebuilds.count = 0;
    }
    void TearDown() override {
        heard.reset();
        forgetSession();
        server.reset();
        HVServer::resetClassStateForTesting();
        FacebookUITest::TearDown();
    }
    static void forgetSession() {
        HVFacebook::resetForTesting();
        for (const char* key : {HVFacebook::kTokenKey, HVFacebook::kExpirationKey, HVFacebook::kEnabledKey,
                                HVFacebook::kOnHomeKey})
            AppState::remove(key, true);
    }
    // Logs in through the log-in dialog's page on the fake site.
    bool logInOnThePage() {
        HVFacebook::sharedInstance()->authorize();
        auto dialog = HVFacebook::sharedInstance()->loginDialog();
        if (!dialog || !waitForPage(*dialog, "Log In") || !dialog->webView().activateElement("Log In")) return false;
        return waitFor([] { return HVFacebook::sharedInstance()->isSessionValid(); }) && gone(*dialog);
    }

    std::shared_ptr<HVServer> server;
    MenuRebuilds rebuilds;
    Registration heard;
};

}  // namespace hv
