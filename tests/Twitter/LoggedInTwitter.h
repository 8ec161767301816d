#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Twitter/LocalTwitterUIDelegate.h"
#include "Classes/Twitter/TwitterManager.h"
#include "Classes/Twitter/TwitterStorageProtocol.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/URLConnection.h"
#include "tests/support/FakeTwitterService.h"
#include "tests/support/Patience.h"

namespace hv {

// A log-in kept from an earlier run, in memory.
class StoredTwitterLogIn : public TwitterStorageProtocol {
public:
    void storeAccessToken(const std::string& token) override { token_ = token; }
    std::optional<std::string> retrieveAccessToken() override { return token_; }
    void storeAutoLogin(bool autoLogin) override { autoLogin_ = autoLogin; }
    bool retrieveAutoLogin() override { return autoLogin_; }

private:
    std::string token_ = std::string("oauth_token=") + FakeTwitterService::AccessToken +
                         "&oauth_token_secret=" + FakeTwitterService::AccessSecret + "&user_id=12345&screen_name=hovra";
    bool autoLogin_ = true;
};

// The run's Twitter manager logged in silently against the fake service on
// loopback, its news going to the program's UI delegate; logged out and
// detached again at the end.
class LoggedInTwitter {
public:
    // Whether the service started and the manager logged in.
    bool start() {
        if (!service.start()) return false;
        address_ = ServiceAddresses::setAddress(ServiceRole::Twitter, service.baseAddress());
        TwitterManager::setOAuthKey(FakeTwitterService::ConsumerKey, FakeTwitterService::ConsumerSecret);
        manager().setStorageDelegate(storage_);
        manager().setUiDelegate(LocalTwitterUIDelegate::getInstance());
        manager().doAutoLoginIfNecessary();
        return manager().isLoggedIn();
    }
    void stop() {
        manager().logOut();
        manager().setStorageDelegate({});
        manager().setUiDelegate({});
        LocalTwitterUIDelegate::getInstance()->setTimelineController(nullptr);
        service.stop();
    }
    static TwitterManager& manager() { return *TwitterManager::getInstance(); }
    // Every exchange on loopback ended and what it delivered has arrived.
    static void settle() {
        RunLoop::main().runUntil([] { return URLConnection::unfinishedOnCurrentThread() == 0; }, kPatience);
        RunLoop::main().drain();
    }

    FakeTwitterService service;

private:
    Registration address_;
    std::shared_ptr<StoredTwitterLogIn> storage_ = std::make_shared<StoredTwitterLogIn>();
};

}  // namespace hv
